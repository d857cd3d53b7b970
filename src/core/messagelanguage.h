#pragma once

class QCoreApplication;

// The language of the programs' own messages on the command line (help, the tool's texts):
// Persian under a fa_* locale, English otherwise. The locale is the first of LC_ALL,
// LC_MESSAGES and LANG that is set, as POSIX orders them for messages.
bool persianMessages();
// Installs the Persian translations of those texts when the locale asks for them.
void installMessageTranslations(QCoreApplication *app);
// The windows are Persian whatever the locale: the texts the store and the tool write in English
// (a refused file's reasons, a check's problem lines) are shown in them in Persian. Installs the
// same catalogue once, after the command line has been answered.
void installWindowTranslations(QCoreApplication *app);
