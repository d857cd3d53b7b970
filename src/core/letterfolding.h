#pragma once
#include <QString>

// Alef Maksura becomes Yeh, then Keheh becomes Kaf; Farsi Yeh and everything else stay.
QString foldPersianLetters(QString text);
