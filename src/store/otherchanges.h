#pragma once
#include <QSet>
#include <QString>

// What other programs wrote, as far as their notifications say: the server's triggers name
// the branches and questions each committed statement wrote. Merged while the windows are
// busy, read when they follow; whatever cannot be told apart counts as everything.
struct OtherChanges
{
    bool everything = false;
    // Subject rows written (added, renamed, moved, deleted).
    QSet<qint64> branches;
    // Main rows written, and the branches they were or are in.
    QSet<qint64> questions;
    QSet<qint64> questionBranches;

    bool isEmpty() const
    {
        return !everything && branches.isEmpty() && questions.isEmpty() && questionBranches.isEmpty();
    }
    void clear() { *this = OtherChanges(); }
    void addEverything();
    void add(const OtherChanges &other);
    // The tree shows something that changed.
    bool treeChanged() const { return everything || !branches.isEmpty(); }
    // The list of the branch shows something that changed.
    bool listChanged(qint64 branch) const { return everything || questionBranches.contains(branch); }
    // Nothing changed but the question key, in the branch where it stays or was deleted.
    bool onlyQuestion(qint64 key, qint64 branch) const;

    // "*", or tokens "b:KEY" (a branch) and "q:KEY:BRANCH" (a question in that branch) apart
    // by spaces. A payload that is not one of these counts as everything.
    static OtherChanges fromPayload(const QString &payload);
};
