#pragma once
#include "store/backup.h"
#include "store/database.h"
#include "core/passworddigest.h"
#include "data/operations.h"
#include "store/query.h"
#include "store/session.h"
#include "store/table.h"

#include <QObject>

// The data module: the one owner of the knowledge base, its cursors and queries, and the
// sign-in state. Creating it opens nothing. Its datasets are its own: the picture record, the
// title search's hits and the sign-in's query are reached only through the operations on them;
// the cursors the main window's views are bound to, and the search window's hits, are lent by
// role.
class TDM : public QObject
{
    Q_OBJECT
public:
    explicit TDM(QObject *parent = nullptr);

    ::Database &database() const { return *Database; }
    // The main window's subject tree and question list: the branches (tbSubject) and the
    // questions of the branch on show (tbMain).
    Table &branches() const { return *tbSubject; }
    Table &questions() const { return *tbMain; }
    // The search window's hits (QrySearch).
    Query &searchHits() const { return *QrySearch; }
    // A record of the data module is being inserted or edited.
    bool hasPendingWrite() const;

    qint32 UserID = 0;
    bool AdminUser = false;

    // How far a copy of the knowledge base has come, shown by the program (a progress dialog)
    // while a copy made before a command takes longer than a second.
    void setBackupProgress(Backup::Progress progress) { m_backupProgress = std::move(progress); }
    const Backup::Progress &backupProgress() const { return m_backupProgress; }

    // Opens the session, registers the table password, points the database at the folder and
    // opens it, then opens tbPic. Throws StoreError when any step fails.
    void openKnowledgeBase(const QString &databaseDir, const QString &tablePassword);
    // Opens tbMain and tbSubject, in that order.
    void openTables();

    // Looks the account up by name and checks the password; on success sets UserID and
    // AdminUser. A hash of an older kind or cost, or an account that has only an MD5 digest yet
    // and fitted it unambiguously, is given the program's own hash at once. A fit through the
    // old digest form proves nothing (other passwords fit as well): nobody is signed in and
    // renewalByKeeperNeeded() says why. A wrong or empty password changes nothing; when the
    // knowledge base cannot be written the sign-in still succeeds and the renewal waits.
    // On a server the sign-in is the server's own: the program connects as the role typed, with
    // the password typed (kept in memory for this run only), and signs in when that role may
    // edit (a member of qakb_editor, or the knowledge base's owner); otherwise it stays
    // connected as before.
    bool signIn(const QString &userName, const QString &password);
    // The last sign-in was refused because the password fitted only the account's old digest
    // form: whoever keeps the knowledge base must set a new password (qakb-admin user passwd).
    bool renewalByKeeperNeeded() const { return m_renewalByKeeperNeeded; }
    // Whether the password is the account's present one, by the same rules as the sign-in.
    bool checkPassword(qint32 userId, const QString &password);
    // Stores the password as a salted hash and clears the account's old digest.
    void setPassword(qint32 userId, const QString &password);

    // Titles from the top level down to the branch, joined by "/". Moves no cursor.
    QString ShowTreePath(const QString &subId);

    // Whether the branch is stored now (another program may have deleted it).
    bool branchExists(qint64 subId);
    // The branch's title and parent (0: the top level) as stored now; false when it is gone.
    bool findBranch(qint64 subId, QString *title, qint64 *parent);

    void tbMainAfterScroll(DataSet *set);
    void tbSubjectBeforeDelete(Table *table);

signals:
    // A message for the user; the program shows it through the platform.
    void message(const QString &text);
    // tbMain moved: the main window recomposes its view if the view page is on show.
    void mainRecordChanged();

private:
    bool signInToServer(const QString &role, const QString &password);
    friend QImage Operations::storedPicture(TDM &, const QString &);
    friend Operations::PictureOutcome Operations::storePicture(TDM &, const QString &, const QString &);
    friend Operations::ColourTexts Operations::storedColours(TDM &);
    friend Operations::Outcome Operations::storeColours(TDM &, const Operations::ColourTexts &,
                                                        Operations::ColourField *);
    friend Operations::TitleHit Operations::titleSearchStep(TDM &, Operations::TitleSearchStep, const QString &);

    Session Session1;
    ::Database *Database;
    Table *tbSubject;
    Table *tbMain;
    Table *tbPic;
    Query *QrySearch;
    Query *QryTreeSearch;
    Query *QryDefult;

    // The password against QryDefult's current account.
    PasswordFit fitCurrentAccount(const QString &password);

    bool m_renewalByKeeperNeeded = false;
    Backup::Progress m_backupProgress;

    void checkQuestionBranch(Table &questions);
    void checkBranchParent(Table &branches);
};
