#include "store/serverdialect.h"
#include "core/textfolding.h"

namespace ServerDialect {

QString connectOptions(const QString &server)
{
    const QString s = server.trimmed();
    // QPSQL reads ";" in its options as a separator; libpq wants spaces.
    if (!s.contains(QLatin1Char('=')) && !s.startsWith(QLatin1String("postgresql://"))
        && !s.startsWith(QLatin1String("postgres://")))
        return QStringLiteral("service=") + s;
    return s;
}

QString keyColumn(const QString &table)
{
    const QString t = table.toLower();
    if (t == QLatin1String("subject"))
        return QStringLiteral("SubID");
    if (t == QLatin1String("users"))
        return QStringLiteral("UserID");
    return QStringLiteral("ID");  // Main, tbPic
}

QVector<Column> columns(const QString &table)
{
    const QString t = table.toLower();
    if (t == QLatin1String("subject"))
        return {{"SubID", Column::Integer},
                {"Title", Column::Text},
                {"Parent", Column::Integer},
                {"ItemOrder", Column::Integer}};
    if (t == QLatin1String("main"))
        return {{"ID", Column::Integer}, {"P", Column::Integer}, {"Q", Column::Text},     {"A", Column::Text},
                {"Q2", Column::Text},    {"Lang", Column::Text}, {"Mazhab", Column::Text}};
    if (t == QLatin1String("tbpic"))
        return {{"ID", Column::Integer},     {"Login", Column::Bytes},    {"Main", Column::Bytes},
                {"NullPage", Column::Bytes}, {"About", Column::Bytes},    {"Logo1", Column::Bytes},
                {"Logo2", Column::Bytes},    {"TreeColor", Column::Text}, {"MainColor", Column::Text},
                {"LoginColor", Column::Text}};
    if (t == QLatin1String("users"))
        return {{"UserID", Column::Integer},
                {"UserName", Column::Text},
                {"Password", Column::Text},
                {"PassHash", Column::Text}};
    return {};
}

QString foldFunction()
{
    QString from;
    QString to;
    QString removed;
    auto add = [&](char16_t c) {
        const char16_t f = foldUnit(c);
        if (f == c)
            return;
        if (f == 0) {
            removed.append(QChar(c));
        } else {
            from.append(QChar(c));
            to.append(QChar(f));
        }
    };
    for (char16_t c = 0x0600; c <= 0x06FF; ++c)
        add(c);
    for (char16_t c = 0x200C; c <= 0x200F; ++c)
        add(c);
    // translate() drops the characters of its second text that have no partner in the third.
    return QStringLiteral("CREATE OR REPLACE FUNCTION qakb_fold(text) RETURNS text LANGUAGE sql IMMUTABLE STRICT "
                          "PARALLEL SAFE AS $$SELECT translate($1, '%1', '%2')$$")
        .arg(from + removed, to);
}

QStringList keySync()
{
    QStringList s;
    for (const auto &[table, key] :
         {std::pair{"subject", "subid"}, {"main", "id"}, {"tbpic", "id"}, {"users", "userid"}})
        s << QStringLiteral("CREATE OR REPLACE FUNCTION qakb_sync_%1() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN "
                            "PERFORM setval('%1_%2_seq', m) FROM (SELECT max(%2) AS m FROM %1) x "
                            "WHERE m >= (SELECT last_value FROM %1_%2_seq); RETURN NULL; END$$")
                 .arg(QLatin1String(table), QLatin1String(key));
    return s;
}

QStringList schema(int version)
{
    QStringList s;
    s << QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm");
    // Lengths are not enforced: the server keeps whatever the SQLite store accepted.
    s << QStringLiteral(
        "CREATE TABLE Subject (SubID BIGSERIAL PRIMARY KEY, Title TEXT, Parent BIGINT, ItemOrder BIGINT)")
      << QStringLiteral("CREATE INDEX SubjectOrder ON Subject (Parent, ItemOrder, SubID)")
      << QStringLiteral("CREATE TABLE Main (ID BIGSERIAL PRIMARY KEY, P BIGINT, Q TEXT, A TEXT, Q2 TEXT, Lang TEXT, "
                        "Mazhab TEXT)")
      << QStringLiteral("CREATE INDEX MainBranch ON Main (P)")
      << QStringLiteral("CREATE TABLE tbPic (ID BIGSERIAL PRIMARY KEY, Login BYTEA, Main BYTEA, NullPage BYTEA, "
                        "About BYTEA, Logo1 BYTEA, Logo2 BYTEA, TreeColor TEXT, MainColor TEXT, LoginColor TEXT)")
      << QStringLiteral(
             "CREATE TABLE Users (UserID BIGSERIAL PRIMARY KEY, UserName TEXT, Password TEXT, PassHash TEXT)");
    // A key written explicitly (an import, a copy) moves the key sequence past it, as SQLite's
    // AUTOINCREMENT does, so that the next new record does not collide with it. (A new sequence
    // stands at 1 not yet handed out: a largest key of 1 must move it too.)
    s << keySync();
    for (const char *table : {"subject", "main", "tbpic", "users"})
        s << QStringLiteral("CREATE TRIGGER %1_key_sync AFTER INSERT ON %1 FOR EACH STATEMENT "
                            "EXECUTE FUNCTION qakb_sync_%1()")
                 .arg(QLatin1String(table));
    // SQLite's LIKE folds the case of A-Z only and has no escape character: qakb_lower lowers
    // A-Z alone, and qakb_like turns a pattern into one that PostgreSQL's LIKE (whose escape
    // is "\") reads the same way.
    s << foldFunction()
      << QStringLiteral("CREATE OR REPLACE FUNCTION qakb_lower(text) RETURNS text LANGUAGE sql IMMUTABLE STRICT "
                        "PARALLEL SAFE AS $$SELECT translate($1, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', "
                        "'abcdefghijklmnopqrstuvwxyz')$$")
      << QStringLiteral("CREATE OR REPLACE FUNCTION qakb_like(text) RETURNS text LANGUAGE sql IMMUTABLE STRICT "
                        "PARALLEL SAFE AS $$SELECT replace(qakb_lower($1), E'\\\\', E'\\\\\\\\')$$");
    s << searchTexts();
    s << QStringLiteral("CREATE TABLE qakb_schema (version INTEGER NOT NULL)")
      << QStringLiteral("INSERT INTO qakb_schema (version) VALUES (%1)").arg(version);
    return s;
}

namespace {
// MainSearch's row for a row of Main whose columns are named with prefix ("NEW." in the
// trigger): the columns, then their values.
const char *const kSearchColumns = "ID, P, QFolded, AFolded, QLower, ALower";
QString searchValues(const QString &prefix)
{
    return QStringLiteral(
               "%1ID, %1P, qakb_lower(qakb_fold(%1Q)), qakb_lower(qakb_fold(%1A)), qakb_lower(%1Q), qakb_lower(%1A)")
        .arg(prefix);
}
}

QStringList searchTexts()
{
    QStringList s;
    // MainSearch keeps each question's texts as the searches compare them, beside its branch:
    // folded and lowered for the tolerant search (folding with translate() costs about a
    // millisecond for an answer, far too much to do again for every candidate of every
    // search), lowered only for the exact search. A search then reads one row per candidate.
    // The texts stay in the row (storage MAIN), not in a separate TOAST table, which would cost
    // an index lookup per text read; and uncompressed while the row fits in a page
    // (toast_tuple_target), since a condition with several terms reads a text once per term.
    // A trigger keeps the table in step with Main within the writing transaction, whoever writes.
    s << QStringLiteral("CREATE TABLE MainSearch (ID BIGINT PRIMARY KEY, P BIGINT, QFolded TEXT, AFolded TEXT, "
                        "QLower TEXT, ALower TEXT) WITH (toast_tuple_target = 8160)")
      << QStringLiteral("ALTER TABLE MainSearch ALTER QFolded SET STORAGE MAIN, ALTER AFolded SET STORAGE MAIN, "
                        "ALTER QLower SET STORAGE MAIN, ALTER ALower SET STORAGE MAIN")
      // A longer row is compressed: LZ4 reads back several times faster than the default
      // compression, where the server has it.
      << QStringLiteral("DO $$BEGIN ALTER TABLE MainSearch ALTER QFolded SET COMPRESSION lz4, "
                        "ALTER AFolded SET COMPRESSION lz4, ALTER QLower SET COMPRESSION lz4, "
                        "ALTER ALower SET COMPRESSION lz4; "
                        "EXCEPTION WHEN feature_not_supported OR invalid_parameter_value THEN NULL; END$$")
      << QStringLiteral("CREATE INDEX MainSearchBranch ON MainSearch (P)")
      << QStringLiteral(
             "CREATE FUNCTION qakb_main_search() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN "
             "IF TG_OP = 'DELETE' THEN DELETE FROM mainsearch WHERE id = OLD.id; RETURN NULL; END IF; "
             "IF TG_OP = 'UPDATE' THEN "
             "IF NEW.id = OLD.id AND NEW.q IS NOT DISTINCT FROM OLD.q AND NEW.a IS NOT DISTINCT FROM OLD.a THEN "
             "UPDATE mainsearch SET p = NEW.p WHERE id = NEW.id; RETURN NULL; END IF; "
             "DELETE FROM mainsearch WHERE id = OLD.id; END IF; "
             "INSERT INTO mainsearch (%1) VALUES (%2); RETURN NULL; END$$")
             .arg(QLatin1String(kSearchColumns), searchValues(QStringLiteral("NEW.")))
      << QStringLiteral("CREATE TRIGGER main_search AFTER INSERT OR DELETE OR UPDATE OF id, p, q, a ON main "
                        "FOR EACH ROW EXECUTE FUNCTION qakb_main_search()");
    return s;
}

QStringList indexes()
{
    QStringList s = searchIndexes();
    s << QStringLiteral(
        "CREATE INDEX SubjectTitleFolded ON Subject USING gin (qakb_lower(qakb_fold(Title)) gin_trgm_ops)")
      << QStringLiteral("ANALYZE Main, MainSearch, Subject");
    return s;
}

QStringList searchIndexes()
{
    // The tolerant search's condition is over the folded texts, the exact one's over the
    // lowered texts: each has its own index, so that a candidate's text is read once.
    return {QStringLiteral("CREATE INDEX MainSearchQ ON MainSearch USING gin (QFolded gin_trgm_ops)"),
            QStringLiteral("CREATE INDEX MainSearchA ON MainSearch USING gin (AFolded gin_trgm_ops)"),
            QStringLiteral("CREATE INDEX MainSearchQLower ON MainSearch USING gin (QLower gin_trgm_ops)"),
            QStringLiteral("CREATE INDEX MainSearchALower ON MainSearch USING gin (ALower gin_trgm_ops)")};
}

QStringList rights()
{
    QStringList s;
    for (const char *role : {kReaderRole, kEditorRole})
        // Made once for the whole server; another knowledge base's migrate may be making it too.
        s << QStringLiteral("DO $$BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '%1') THEN "
                            "CREATE ROLE %1 NOLOGIN; END IF; "
                            "EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END$$")
                 .arg(QLatin1String(role));
    const QString content = QStringLiteral("subject, main, tbpic, mainsearch");
    s << keptDeletes();
    s << QStringLiteral("REVOKE ALL ON subject, main, tbpic, mainsearch, users, qakb_schema FROM PUBLIC")
      << QStringLiteral("REVOKE ALL ON users FROM %1, %2").arg(QLatin1String(kReaderRole), QLatin1String(kEditorRole))
      << QStringLiteral("GRANT SELECT ON %1, qakb_schema TO %2, %3")
             .arg(content, QLatin1String(kReaderRole), QLatin1String(kEditorRole))
      << QStringLiteral("GRANT INSERT, UPDATE, DELETE ON %1 TO %2").arg(content, QLatin1String(kEditorRole))
      // New keys, and the key sync of the insert triggers.
      << QStringLiteral("GRANT USAGE, SELECT, UPDATE ON SEQUENCE subject_subid_seq, main_id_seq, tbpic_id_seq TO %1")
             .arg(QLatin1String(kEditorRole))
      << QStringLiteral("REVOKE ALL ON SEQUENCE users_userid_seq FROM PUBLIC");
    return s;
}

QStringList keptDeletes()
{
    // The owner's alone: no grant on it, written only by the trigger's function, which runs
    // with the owner's rights (its search path fixed, so that no role's own objects come in).
    // One delete (a branch with everything below it) is one transaction: xact groups its rows.
    return {QStringLiteral("CREATE TABLE IF NOT EXISTS qakb_deleted (id BIGSERIAL PRIMARY KEY, "
                           "xact BIGINT NOT NULL DEFAULT txid_current(), kind TEXT NOT NULL, key BIGINT NOT NULL, "
                           "row JSONB NOT NULL, deleted_by TEXT NOT NULL DEFAULT session_user, "
                           "deleted_at TIMESTAMPTZ NOT NULL DEFAULT now())"),
            QStringLiteral("REVOKE ALL ON qakb_deleted FROM PUBLIC"),
            QStringLiteral("CREATE OR REPLACE FUNCTION qakb_keep_deleted() RETURNS trigger LANGUAGE plpgsql "
                           "SECURITY DEFINER SET search_path FROM CURRENT AS $$BEGIN "
                           "INSERT INTO qakb_deleted (kind, key, row) VALUES (TG_TABLE_NAME, "
                           "COALESCE(to_jsonb(OLD)->>'subid', to_jsonb(OLD)->>'id')::bigint, to_jsonb(OLD)); "
                           "RETURN NULL; END$$"),
            QStringLiteral("REVOKE ALL ON FUNCTION qakb_keep_deleted() FROM PUBLIC"),
            QStringLiteral("DROP TRIGGER IF EXISTS subject_keep_deleted ON subject"),
            QStringLiteral("CREATE TRIGGER subject_keep_deleted AFTER DELETE ON subject FOR EACH ROW "
                           "EXECUTE FUNCTION qakb_keep_deleted()"),
            QStringLiteral("DROP TRIGGER IF EXISTS main_keep_deleted ON main"),
            QStringLiteral("CREATE TRIGGER main_keep_deleted AFTER DELETE ON main FOR EACH ROW "
                           "EXECUTE FUNCTION qakb_keep_deleted()")};
}

namespace {
// The payload of one statement's rows: tokens of the rows in rows (a query of the transition
// tables), or "*" when there are more than a payload names.
QString notifyRows(const QString &tokens, const QString &rows)
{
    return QStringLiteral("SELECT count(*), string_agg(t, ' ') INTO n, payload FROM "
                          "(SELECT DISTINCT %1 AS t FROM (%2) r LIMIT %3) x;")
        .arg(tokens, rows)
        .arg(kMostNotifiedRows + 1);
}
}

QStringList notifications()
{
    QStringList s;
    // Statement triggers with the rows each statement wrote: one notification per statement,
    // however many rows. A statement may name one event only when it has transition tables.
    const auto function = [](const char *table, const QString &tokens) {
        const QString body =
            QStringLiteral("IF TG_OP = 'INSERT' THEN %1 ELSIF TG_OP = 'DELETE' THEN %2 ELSE %3 END IF; ")
                .arg(notifyRows(tokens, QStringLiteral("SELECT * FROM qakb_new")),
                     notifyRows(tokens, QStringLiteral("SELECT * FROM qakb_old")),
                     notifyRows(tokens, QStringLiteral("SELECT * FROM qakb_new UNION ALL SELECT * FROM qakb_old")));
        return QStringLiteral("CREATE OR REPLACE FUNCTION qakb_notify_%1() RETURNS trigger LANGUAGE plpgsql AS $$"
                              "DECLARE n bigint; payload text; BEGIN "
                              "IF TG_OP = 'TRUNCATE' THEN PERFORM pg_notify('%2', '*'); RETURN NULL; END IF; %3"
                              "IF n > 0 THEN PERFORM pg_notify('%2', CASE WHEN n > %4 THEN '*' ELSE payload END); "
                              "END IF; RETURN NULL; END$$")
            .arg(QLatin1String(table), QLatin1String(kChangeChannel), body)
            .arg(kMostNotifiedRows);
    };
    s << function("subject", QStringLiteral("'b:' || r.subid"))
      << function("main", QStringLiteral("'q:' || r.id || ':' || COALESCE(r.p, 0)"));
    for (const char *table : {"subject", "main"}) {
        const QString t = QLatin1String(table);
        for (const char *event : {"insert", "update", "delete", "truncate"})
            s << QStringLiteral("DROP TRIGGER IF EXISTS %1_notify_%2 ON %1").arg(t, QLatin1String(event));
        s << QStringLiteral("CREATE TRIGGER %1_notify_insert AFTER INSERT ON %1 REFERENCING NEW TABLE AS qakb_new "
                            "FOR EACH STATEMENT EXECUTE FUNCTION qakb_notify_%1()")
                 .arg(t)
          << QStringLiteral("CREATE TRIGGER %1_notify_update AFTER UPDATE ON %1 REFERENCING OLD TABLE AS qakb_old "
                            "NEW TABLE AS qakb_new FOR EACH STATEMENT EXECUTE FUNCTION qakb_notify_%1()")
                 .arg(t)
          << QStringLiteral("CREATE TRIGGER %1_notify_delete AFTER DELETE ON %1 REFERENCING OLD TABLE AS qakb_old "
                            "FOR EACH STATEMENT EXECUTE FUNCTION qakb_notify_%1()")
                 .arg(t)
          << QStringLiteral("CREATE TRIGGER %1_notify_truncate AFTER TRUNCATE ON %1 "
                            "FOR EACH STATEMENT EXECUTE FUNCTION qakb_notify_%1()")
                 .arg(t);
    }
    // The pictures and colours: rare writes, followed as a whole.
    s << QStringLiteral("CREATE OR REPLACE FUNCTION qakb_notify_tbpic() RETURNS trigger LANGUAGE plpgsql AS $$"
                        "BEGIN PERFORM pg_notify('%1', '*'); RETURN NULL; END$$")
             .arg(QLatin1String(kChangeChannel))
      << QStringLiteral("DROP TRIGGER IF EXISTS tbpic_notify ON tbpic")
      << QStringLiteral("CREATE TRIGGER tbpic_notify AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON tbpic "
                        "FOR EACH STATEMENT EXECUTE FUNCTION qakb_notify_tbpic()");
    return s;
}

QString notificationsMissing()
{
    return QStringLiteral("(SELECT count(*) FROM pg_trigger WHERE tgrelid IN ('subject'::regclass, 'main'::regclass, "
                          "'tbpic'::regclass) AND tgname IN "
                          "('subject_notify_insert', 'subject_notify_update', 'subject_notify_delete', "
                          "'main_notify_insert', 'main_notify_update', 'main_notify_delete', 'tbpic_notify')) < 7");
}

QString rightsMissing()
{
    return QStringLiteral("(to_regclass('qakb_deleted') IS NULL "
                          "OR NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '%1') "
                          "OR NOT has_table_privilege('%1', 'main', 'SELECT') "
                          "OR has_table_privilege('%2', 'users', 'SELECT'))")
        .arg(QLatin1String(kEditorRole), QLatin1String(kEditorRole));
}

QStringList keySequences()
{
    QStringList s;
    for (const auto &[table, key] :
         {std::pair{"subject", "subid"}, {"main", "id"}, {"tbpic", "id"}, {"users", "userid"}})
        s << QStringLiteral("SELECT setval('%1_%2_seq', COALESCE(max(%2), 0) + 1, false) FROM %1")
                 .arg(QLatin1String(table), QLatin1String(key));
    return s;
}

QString sessionSettings()
{
    // A generic plan for every statement with bound values. Planned with the search text in
    // hand, PostgreSQL takes a LIKE over the trigram indexes to match a few rows and then reads
    // every candidate before it looks at the branch of a scoped search; the generic plan's
    // estimate lets it join the branch index to the text index first. Key lookups, the other
    // bound statements, plan the same either way.
    return QStringLiteral("SET plan_cache_mode = force_generic_plan");
}

QStringList bulkWorkSettings()
{
    // SET LOCAL and set_config(..., true) end with the transaction. A server given more memory
    // for maintenance keeps it.
    return {QStringLiteral("SET LOCAL statement_timeout = 0"),
            QStringLiteral("SELECT set_config('maintenance_work_mem', '%1', true) WHERE "
                           "pg_size_bytes(current_setting('maintenance_work_mem')) < pg_size_bytes('%1')")
                .arg(QLatin1String(kBulkWorkMemory))};
}

QString searchTextsFill()
{
    return QStringLiteral("INSERT INTO MainSearch (%1) SELECT %2 FROM Main WHERE ID > ? AND ID <= ?")
        .arg(QLatin1String(kSearchColumns), searchValues(QString()));
}

QString searchTextsFillMissing()
{
    return QStringLiteral("INSERT INTO MainSearch (%1) SELECT %2 FROM Main "
                          "WHERE NOT EXISTS (SELECT 1 FROM MainSearch s WHERE s.ID = Main.ID)")
        .arg(QLatin1String(kSearchColumns), searchValues(QString()));
}

StoreError::Kind errorKind(const QString &sqlState)
{
    using Kind = StoreError::Kind;
    // No code at all: the link broke before the server could answer.
    if (sqlState.isEmpty() || sqlState.startsWith(QLatin1String("08")) || sqlState == QLatin1String("57P01")
        || sqlState == QLatin1String("57P02") || sqlState == QLatin1String("57P03"))
        return Kind::ServerUnreachable;
    if (sqlState.startsWith(QLatin1String("28")) || sqlState == QLatin1String("3D000"))
        return Kind::CannotOpen;
    if (sqlState == QLatin1String("53100"))
        return Kind::DiskFull;
    if (sqlState == QLatin1String("25006") || sqlState == QLatin1String("42501"))
        return Kind::ReadOnly;
    if (sqlState == QLatin1String("55P03") || sqlState == QLatin1String("40001") || sqlState == QLatin1String("40P01")
        || sqlState == QLatin1String("57014"))
        return Kind::Busy;
    if (sqlState == QLatin1String("42P01"))
        return Kind::NotKnowledgeBase;
    return Kind::Other;
}

}
