#include "data/uDM.h"
#include "data/branchdelete.h"
#include "data/branchscope.h"
#include "store/serverconnection.h"
#include "store/serverdialect.h"
#include "store/storeerror.h"
#include "core/passworddigest.h"
#include "core/errors.h"
#include "core/subjectpath.h"

#include <QSqlQuery>

TDM::TDM(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DM"));
    Database = new ::Database(this);
    Database->setObjectName(QStringLiteral("Database"));
    tbSubject = new Table(Database, QStringLiteral("Subject"), this);
    tbSubject->setObjectName(QStringLiteral("tbSubject"));
    tbSubject->setIndexFieldNames(QStringLiteral("Parent;ItemOrder;SubID"));
    tbMain = new Table(Database, QStringLiteral("Main"), this);
    tbMain->setObjectName(QStringLiteral("tbMain"));
    tbMain->setFilter(QStringLiteral("P = -1"));
    tbPic = new Table(Database, QStringLiteral("tbPic"), this);
    tbPic->setObjectName(QStringLiteral("tbPic"));
    QrySearch = new Query(Database, this);
    QrySearch->setObjectName(QStringLiteral("QrySearch"));
    QryTreeSearch = new Query(Database, this);
    QryTreeSearch->setObjectName(QStringLiteral("QryTreeSearch"));
    QryDefult = new Query(Database, this);
    QryDefult->setObjectName(QStringLiteral("QryDefult"));

    // Another program may delete or move branches at any time: these checks run inside each
    // post's own transaction, so a question or branch never hangs below a branch that is gone.
    tbMain->setPostCheck([this](Table &t) { checkQuestionBranch(t); });
    tbSubject->setPostCheck([this](Table &t) { checkBranchParent(t); });

    connect(tbMain, &DataSet::afterScroll, this, &TDM::tbMainAfterScroll);
    connect(tbSubject, &Table::beforeDelete, this, &TDM::tbSubjectBeforeDelete);
}

bool TDM::hasPendingWrite() const
{
    for (const Table *t : {tbSubject, tbMain, tbPic})
        if (t->isActive() && t->state() != DataSet::Browse)
            return true;
    return false;
}

bool TDM::branchExists(qint64 subId)
{
    return Database->exec(QStringLiteral("SELECT 1 FROM Subject WHERE SubID = ?"), {subId}).next();
}

void TDM::checkQuestionBranch(Table &questions)
{
    const qint64 branch = questions.fieldByName(QStringLiteral("P")).asInteger();
    if (!branchExists(branch))
        throw StoreError(QStringLiteral("The branch %1 of the question does not exist").arg(branch),
                         StoreError::Kind::Refused);
}

void TDM::checkBranchParent(Table &branches)
{
    const qint64 parent = branches.fieldByName(QStringLiteral("Parent")).asInteger();
    if (parent == 0)
        return;
    if (!branchExists(parent))
        throw StoreError(QStringLiteral("The parent branch %1 does not exist").arg(parent), StoreError::Kind::Refused);
    // Below itself a branch and those under it would form a cycle, cut off from the top.
    if (branches.state() == DataSet::Edit
        && branchWithDescendants(*Database, branches.fieldByName(QStringLiteral("SubID")).asInteger()).contains(parent))
        throw StoreError(QStringLiteral("The branch %1 lies below the branch being moved").arg(parent),
                         StoreError::Kind::Refused);
}

void TDM::openKnowledgeBase(const QString &databaseDir, const QString &tablePassword)
{
    Session1.open();
    Session1.addPassword(tablePassword);
    Database->close();
    Database->setTablePassword(Session1.password());
    Database->setDirectory(databaseDir);
    Database->open();
    tbPic->open();
}

void TDM::openTables()
{
    tbMain->open();
    tbSubject->open();
}

bool TDM::signInToServer(const QString &role, const QString &password)
{
    if (role.trimmed().isEmpty() || password.isEmpty())
        return false;
    const QString candidate = ServerConnection::withUser(Database->server(), role.trimmed());
    try {
        // Tried on a connection of its own first: a refused sign-in leaves the program as it was.
        ::Database probe;
        probe.setServer(candidate);
        probe.setServerPassword(password);
        probe.setForceReadOnly(true);
        probe.open();
        QSqlQuery q = probe.exec(
            QStringLiteral("SELECT pg_has_role(session_user, ?, 'MEMBER') OR pg_has_role(session_user, "
                           "(SELECT relowner FROM pg_class WHERE oid = 'main'::regclass), 'MEMBER')"),
            {QLatin1String(ServerDialect::kEditorRole)});
        if (!q.next() || !q.value(0).toBool())
            return false;
    } catch (const StoreError &) {
        // A wrong password, an unknown role, no right to connect: the window's usual refusal.
        return false;
    }
    const bool picturesOpen = tbPic->isActive();
    if (picturesOpen)
        tbPic->close();
    const QString before = Database->server();
    const QString beforePassword = Database->readerSource().password;
    Database->close();
    Database->setServer(candidate);
    Database->setServerPassword(password);
    try {
        Database->open();
    } catch (const StoreError &) {
        // The server went away between the two: back to the connection the program had.
        Database->setServer(before);
        Database->setServerPassword(beforePassword);
        Database->open();
        if (picturesOpen)
            tbPic->open();
        return false;
    }
    if (picturesOpen)
        tbPic->open();
    UserID = 0;
    AdminUser = !Database->isReadOnly();
    return AdminUser;
}

bool TDM::signIn(const QString &userName, const QString &password)
{
    m_renewalByKeeperNeeded = false;
    if (Database->isServer())
        return signInToServer(userName, password);
    QryDefult->clearSql();
    QryDefult->addLine(QStringLiteral("Select * From Users"));
    QryDefult->addLine(QStringLiteral("Where (UserName = ?)"));
    QryDefult->addLine(QStringLiteral("Order By UserID"));
    QryDefult->setBindValues({userName});
    QryDefult->open();
    // An older knowledge base opened read-only has no PassHash column and is never upgraded.
    const bool hasPassHash = QryDefult->fieldIndex(QStringLiteral("PassHash")) >= 0;
    PasswordFit fit = PasswordFit::None;
    bool ambiguous = false;
    qint32 id = 0;
    for (QryDefult->first(); !QryDefult->eof(); QryDefult->next()) {
        const PasswordFit f = fitCurrentAccount(password);
        if (f == PasswordFit::LegacyAmbiguous) {
            ambiguous = true;
        } else if (f != PasswordFit::None) {
            fit = f;
            id = qint32(QryDefult->fieldByName(QStringLiteral("UserID")).asInteger());
            break;
        }
    }
    QryDefult->close();
    if (fit == PasswordFit::None) {
        m_renewalByKeeperNeeded = ambiguous;
        return false;
    }
    if ((fit == PasswordFit::Legacy || fit == PasswordFit::HashToRenew) && hasPassHash) {
        try {
            setPassword(id, password);
        } catch (const AppError &) {
            // Read-only, full or locked: the account keeps what it has until a later sign-in.
        }
    }
    UserID = id;
    AdminUser = true;
    return true;
}

bool TDM::checkPassword(qint32 userId, const QString &password)
{
    // On a server: whether the server takes it for the role signed in.
    if (Database->isServer()) {
        if (password.isEmpty())
            return false;
        try {
            ::Database probe;
            probe.setServer(Database->server());
            probe.setServerPassword(password);
            probe.setForceReadOnly(true);
            probe.open();
            return true;
        } catch (const StoreError &) {
            return false;
        }
    }
    QryDefult->clearSql();
    QryDefult->addLine(QStringLiteral("Select * From Users"));
    QryDefult->addLine(QStringLiteral("Where (UserID = ?)"));
    QryDefult->setBindValues({userId});
    QryDefult->open();
    bool fits = false;
    if (!QryDefult->isEmpty()) {
        const PasswordFit fit = fitCurrentAccount(password);
        fits = fit != PasswordFit::None && fit != PasswordFit::LegacyAmbiguous;
    }
    QryDefult->close();
    return fits;
}

void TDM::setPassword(qint32 userId, const QString &password)
{
    // An empty password never signs in: stored, it would lock the account out.
    if (password.isEmpty())
        throw AppError(QStringLiteral("کلمه عبور تازه را وارد کنید"));
    if (Database->isServer()) {
        // The role signed in sets its own password on the server, sent already hashed.
        QSqlQuery who = Database->exec(QStringLiteral("SELECT session_user"));
        who.next();
        const QString role = who.value(0).toString();
        who.finish();
        Database->exec(QStringLiteral("ALTER ROLE %1 PASSWORD %2")
                           .arg(ServerConnection::quotedIdentifier(Database->handle(), role),
                                ServerConnection::hashedPasswordLiteral(Database->handle(), role, password)));
        // The search's own connections take it from here.
        Database->setServerPassword(password);
        return;
    }
    const QString hash = PasswordHash::make(password);
    // The old digest goes: left beside the hash, it would give the password away far faster.
    Transaction t(*Database, Transaction::OnFailure::KeepCursors);
    QryDefult->clearSql();
    QryDefult->addLine(QStringLiteral("Update Users Set PassHash = ?, Password = ''"));
    QryDefult->addLine(QStringLiteral("Where UserID = ?"));
    QryDefult->setBindValues({hash, userId});
    QryDefult->execSql();
    t.commit();
}

PasswordFit TDM::fitCurrentAccount(const QString &password)
{
    const QString passHash = QryDefult->fieldIndex(QStringLiteral("PassHash")) >= 0
        ? QryDefult->fieldByName(QStringLiteral("PassHash")).asString()
        : QString();
    return fitPassword(password, passHash, QryDefult->fieldByName(QStringLiteral("Password")).asString());
}

bool TDM::findBranch(qint64 subId, QString *title, qint64 *parent)
{
    // By key, without moving a cursor: a path may be thousands of branches long.
    QSqlQuery q = Database->exec(QStringLiteral("SELECT Title, COALESCE(Parent, 0) FROM Subject WHERE SubID = ?"),
                                 {subId});
    if (!q.next())
        return false;
    *title = q.value(0).toString();
    *parent = q.value(1).toLongLong();
    return true;
}

QString TDM::ShowTreePath(const QString &subId)
{
    if (subId.trimmed().isEmpty()) {
        emit message(QStringLiteral("شاخه موضوعی موجود نمی باشد"));
        return QString();
    }
    bool ok = false;
    const qint64 id = subId.trimmed().toLongLong(&ok);
    if (!ok)
        return QString();
    return subjectPath(id, [this](qint64 branch) -> std::optional<BranchLink> {
        BranchLink link;
        if (!findBranch(branch, &link.title, &link.parent))
            return std::nullopt;
        return link;
    });
}

void TDM::tbMainAfterScroll(DataSet *)
{
    emit mainRecordChanged();
}

void TDM::tbSubjectBeforeDelete(Table *table)
{
    // The branch's questions, the branches below it and their questions go in the delete's own
    // transaction, whatever branch tbMain happens to show.
    deleteBranchContents(*Database, table->fieldByName(QStringLiteral("SubID")).asInteger());
    if (tbMain->isActive())
        tbMain->refresh();
}
