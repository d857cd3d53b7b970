#pragma once
#include <QSqlDatabase>

// Makes the search folding (foldForSearch) the SQL function qakb_fold(text) on one connection:
// NULL stays NULL, any other value is read as text and folded. The word index's triggers call
// it, so every connection that writes Main needs it; throws StoreError when it cannot be added.
// Beside it: qakb_fold_like(pattern, text), qakb_fold(text) LIKE pattern, and
// qakb_text_like(pattern, text), text LIKE pattern, both made for checking many rows fast.
void registerSearchFolding(const QSqlDatabase &db);
