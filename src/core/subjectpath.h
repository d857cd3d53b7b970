#pragma once
#include <QString>
#include <functional>
#include <optional>

struct BranchLink
{
    QString title;
    qint64 parent = 0;  // 0 (or empty) for a top-level branch
};

// Titles from the top level down to the branch, joined by "/". The walk stops at a branch
// that does not exist or that it has already passed, so broken or cyclic links still end.
QString subjectPath(qint64 subId, const std::function<std::optional<BranchLink>(qint64)> &lookup);
