#include "store/schema.h"

namespace {
const char *const kTables[] = {
    "CREATE TABLE Subject (SubID INTEGER PRIMARY KEY AUTOINCREMENT, Title TEXT, Parent INTEGER, ItemOrder INTEGER)",
    "CREATE INDEX SubjectOrder ON Subject (Parent, ItemOrder, SubID)",
    "CREATE TABLE Main (ID INTEGER PRIMARY KEY AUTOINCREMENT, P INTEGER, Q TEXT, A TEXT, "
    "Q2 VARCHAR(500), Lang TEXT, Mazhab TEXT)",
    "CREATE INDEX MainBranch ON Main (P)",
    "CREATE TABLE tbPic (ID INTEGER PRIMARY KEY, Login BLOB, Main BLOB, NullPage BLOB, About BLOB, "
    "Logo1 BLOB, Logo2 BLOB, TreeColor TEXT, MainColor TEXT, LoginColor TEXT)",
    // PassHash: the salted hash; Password keeps the MD5 digest of accounts made before it.
    "CREATE TABLE Users (UserID INTEGER PRIMARY KEY AUTOINCREMENT, UserName TEXT, Password VARCHAR(32), "
    "PassHash TEXT)",
};

// The word index is over the folded texts (qakb_fold, the search folding), so that one index
// serves the tolerant search and, re-checked with the plain condition, the exact one. The
// external content is a view of the folded texts, so 'rebuild' and 'integrity-check' read what
// the triggers wrote. detail=none keeps the index under the size of the text; a 3-letter term
// is one token and matches exactly, longer terms match a superset that the search checks.
// hashsize: bigger in-memory batches make a large import or upgrade much faster.
const char *const kTextIndex[] = {
    "CREATE VIEW MainFolded AS SELECT ID, qakb_fold(Q) AS Q, qakb_fold(A) AS A FROM Main",
    "CREATE VIRTUAL TABLE QText USING fts5(Q, content='MainFolded', content_rowid='ID', tokenize='trigram', "
    "detail=none, columnsize=0)",
    "CREATE VIRTUAL TABLE AText USING fts5(A, content='MainFolded', content_rowid='ID', tokenize='trigram', "
    "detail=none, columnsize=0)",
    "INSERT INTO QText(QText, rank) VALUES ('hashsize', 67108864)",
    "INSERT INTO AText(AText, rank) VALUES ('hashsize', 67108864)",
};

const char *const kTextIndexTriggers[] = {
    "CREATE TRIGGER MainTextInsert AFTER INSERT ON Main BEGIN "
    "INSERT INTO QText(rowid, Q) VALUES (new.ID, qakb_fold(new.Q)); "
    "INSERT INTO AText(rowid, A) VALUES (new.ID, qakb_fold(new.A)); END",
    "CREATE TRIGGER MainTextDelete AFTER DELETE ON Main BEGIN "
    "INSERT INTO QText(QText, rowid, Q) VALUES ('delete', old.ID, qakb_fold(old.Q)); "
    "INSERT INTO AText(AText, rowid, A) VALUES ('delete', old.ID, qakb_fold(old.A)); END",
    "CREATE TRIGGER MainQTextUpdate AFTER UPDATE OF ID, Q ON Main BEGIN "
    "INSERT INTO QText(QText, rowid, Q) VALUES ('delete', old.ID, qakb_fold(old.Q)); "
    "INSERT INTO QText(rowid, Q) VALUES (new.ID, qakb_fold(new.Q)); END",
    "CREATE TRIGGER MainATextUpdate AFTER UPDATE OF ID, A ON Main BEGIN "
    "INSERT INTO AText(AText, rowid, A) VALUES ('delete', old.ID, qakb_fold(old.A)); "
    "INSERT INTO AText(rowid, A) VALUES (new.ID, qakb_fold(new.A)); END",
};

template<size_t N>
QStringList listOf(const char *const (&statements)[N])
{
    QStringList list;
    for (const char *sql : statements)
        list << QString::fromLatin1(sql);
    return list;
}
}

QStringList Schema::tables()
{
    return listOf(kTables);
}

QStringList Schema::textIndex()
{
    return listOf(kTextIndex);
}

QStringList Schema::textIndexTriggers()
{
    return listOf(kTextIndexTriggers);
}

QStringList Schema::all()
{
    return tables() + textIndex() + textIndexTriggers();
}

const QVector<Schema::Table> &Schema::contentTables()
{
    using C = Column;
    static const QVector<Table> tables{
        {"Subject", "SubID", {{"SubID", C::Key}, {"Title", C::Text}, {"Parent", C::Parent}, {"ItemOrder", C::Integer}}},
        {"Main",
         "ID",
         {{"ID", C::Key},
          {"P", C::Branch},
          {"Q", C::Text},
          {"A", C::Text},
          {"Q2", C::Title},
          {"Lang", C::Text},
          {"Mazhab", C::Text}}},
        {"tbPic",
         "ID",
         {{"ID", C::Key},
          {"Login", C::Picture},
          {"Main", C::Picture},
          {"NullPage", C::Picture},
          {"About", C::Picture},
          {"Logo1", C::Picture},
          {"Logo2", C::Picture},
          {"TreeColor", C::Colour},
          {"MainColor", C::Colour},
          {"LoginColor", C::Colour}}},
        {"Users",
         "UserID",
         {{"UserID", C::Key}, {"UserName", C::Text}, {"Password", C::Text}, {"PassHash", C::Text, 3}}},
    };
    return tables;
}
