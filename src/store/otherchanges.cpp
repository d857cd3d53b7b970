/*
 * Collects the keys of changed branches and questions in sets, parsed by fromPayload and merged by
 * add, until a reader asks what changed. A payload that can't be parsed and sets that grow past
 * the limit both end as everything with the sets emptied, so the questions asked of it test that
 * flag first.
 */
#include "store/otherchanges.h"

#include <QStringView>

namespace {
// Past this many keys a flood is followed as a whole: the sets stay small whatever arrives.
constexpr int kMostKeys = 500;
}

void OtherChanges::addEverything()
{
    // Cleared first, since clear also sets everything back to false.
    clear();
    everything = true;
}

void OtherChanges::add(const OtherChanges &other)
{
    if (everything)
        return;
    if (other.everything) {
        addEverything();
        return;
    }
    branches.unite(other.branches);
    questions.unite(other.questions);
    questionBranches.unite(other.questionBranches);
    if (branches.size() + questions.size() + questionBranches.size() > kMostKeys)
        addEverything();
}

bool OtherChanges::onlyQuestion(qint64 key, qint64 branch) const
{
    return !everything && branches.isEmpty() && questions.size() == 1 && questions.contains(key)
        && questionBranches.size() == 1 && questionBranches.contains(branch);
}

OtherChanges OtherChanges::fromPayload(const QString &payload)
{
    OtherChanges changes;
    const QList<QStringView> tokens = QStringView(payload).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // A payload without tokens is unsound from the start; "*" becomes so below, being neither b
    // nor q.
    bool sound = !tokens.isEmpty();
    for (const QStringView token : tokens) {
        const QList<QStringView> parts = token.split(QLatin1Char(':'));
        bool keyRead = false;
        bool branchRead = false;
        const qint64 key = parts.size() > 1 ? parts[1].toLongLong(&keyRead) : 0;
        if (parts[0] == QLatin1String("b") && parts.size() == 2 && keyRead) {
            changes.branches.insert(key);
        } else if (parts[0] == QLatin1String("q") && parts.size() == 3 && keyRead) {
            const qint64 branch = parts[2].toLongLong(&branchRead);
            if (!branchRead) {
                sound = false;
                break;
            }
            changes.questions.insert(key);
            changes.questionBranches.insert(branch);
        } else {
            sound = false;
            break;
        }
    }
    // Keys read before a bad token are dropped too: half a list would hide changes.
    if (!sound || changes.branches.size() + changes.questions.size() > kMostKeys)
        changes.addEverything();
    return changes;
}
