/*
 * Returns built-in sample branches, questions and page texts, all fixed in the code and built anew
 * on each call; a page's paragraphs begin with the title that pageTitle gives for it.
 */
#include "samplecontent.h"

#include <QStringList>

namespace SampleContent {

QVector<Branch> branches()
{
    return {
        {1, 0, QStringLiteral("نمونه: احکام"), 1},
        {2, 1, QStringLiteral("نماز"), 1},
        {3, 2, QStringLiteral("نماز مسافر"), 1},
        {4, 0, QStringLiteral("نمونه: اخلاق"), 2},
    };
}

QVector<Question> questions()
{
    return {
        {2, QStringLiteral("(نمونه) نماز صبح چند رکعت است؟"),
         QStringLiteral("این یک پاسخ نمونه است.\nنماز صبح دو رکعت است.")},
        {4, QStringLiteral("(نمونه) راستگویی چه ارزشی دارد؟"),
         QStringLiteral("این یک پاسخ نمونه است.\nراستگویی پایه اعتماد میان مردم است.")},
    };
}

QString pageTitle(Page page)
{
    switch (page) {
    case Page::Markaz: return QStringLiteral("معرفی مرکز");
    case Page::Site: return QStringLiteral("سایتهای مرکز");
    case Page::Pasokh: return QStringLiteral("عرصه های پاسخگویی");
    }
    // Reached only for a value that is none of the three pages; the title is then a null string.
    return QString();
}

QStringList pageParagraphs(Page page)
{
    return {pageTitle(page), QStringLiteral("این صفحه نمونه است و باید با متن مرکز جایگزین شود.")};
}

}
