#pragma once

class QLineEdit;

// A number box shows what is typed in Persian digits at once, whichever keyboard typed them;
// its reader takes either form (toAsciiDigits).
void showTypedDigitsInPersian(QLineEdit *box);
