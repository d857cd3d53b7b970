#pragma once
#include <QString>
#include <QVector>

// A small knowledge base to start from, clearly marked as sample content.
namespace SampleContent {
struct Branch
{
    int key;
    int parent;  // 0 for a top-level branch
    QString title;
    int order;
};
struct Question
{
    int branch;
    QString question;
    QString answer;  // lines separated by "\n"
};
QVector<Branch> branches();
QVector<Question> questions();

enum class Page { Markaz, Site, Pasokh };
QString pageTitle(Page page);
// Paragraphs of the information page, in Persian.
QStringList pageParagraphs(Page page);
}
