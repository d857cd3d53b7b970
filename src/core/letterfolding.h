#pragma once
#include <QString>

// Alef Maksura becomes Yeh, then Keheh becomes Kaf; Farsi Yeh and everything else stay.
QString foldPersianLetters(QString text);

// The letter forms a reader of Persian sees: Arabic Yeh and Alef Maksura become Farsi Yeh,
// Arabic Kaf becomes Keheh. For what is shown, copied and printed; stored text keeps its forms.
QString persianLetterForms(QString text);
