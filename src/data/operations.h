#pragma once
#include <QImage>
#include <QString>
#include <QVariant>
#include <optional>

class TDM;
class Table;

// The operations that change the knowledge base, each written once: windows call them and show
// what they report. Every write runs in the store's Transaction. A refusal the user can act on
// comes back as an Outcome with the Persian sentence to show; a failure of the store is thrown
// (StoreError, shown by the general error report) after the cursors were put back as they were,
// with no record left pending, unless an operation says otherwise.
namespace Operations {

struct Outcome
{
    enum Kind {
        Done,       // written (or, for the title search, a hit made current)
        Unchanged,  // nothing to do: no record, nothing different, already in place
        Refused,    // not done; message says why, in the words the window shows
    };
    Kind kind = Unchanged;
    QString message;

    bool done() const { return kind == Done; }
    bool refused() const { return kind == Refused; }
    static Outcome ok() { return {Done, QString()}; }
    static Outcome nothing() { return {Unchanged, QString()}; }
    static Outcome refusal(const QString &text) { return {Refused, text}; }
};

// ---- Questions (tbMain) ----

struct SavedQuestion
{
    QString question;  // the texts as stored, letters folded: the editor shows them
    QString answer;
};
// Stores the question being written in tbMain: the record pending in insert or edit mode (a
// record in browse mode is put in edit mode first). Folds the letters of both texts, writes
// Q, A, the list title Q2, Lang "Fa", Mazhab "تشیع" and P = tbSubject's current branch (0 when
// there is none, which the store refuses). Afterwards tbMain is on the stored record and
// mainRecordChanged() has been emitted. On failure the record stays pending, with the texts set,
// for the editor to try again or cancel. branch, when not 0, is the branch to store it in
// instead (another one, chosen after the first was deleted meanwhile).
SavedQuestion saveQuestion(TDM &dm, const QString &question, const QString &answer, qint64 branch = 0);

// Moves the question, one of tbMain's (the question list's), to the branch. Unchanged when
// tbMain does not show that question or it is in that branch already. Afterwards tbMain is on
// the question after it in the list (the question left the branch on show) and
// mainRecordChanged() has been emitted.
Outcome moveQuestion(TDM &dm, qint64 questionId, qint64 branch);

// ---- Branches (tbSubject) ----

enum class SiblingOrder {
    Keep,            // the branch keeps its ItemOrder (the tree's own move commands)
    AfterLastChild,  // it goes after the last branch of its new parent (the picker's top level)
};
// Moves the branch below newParent (0: the top level), its sub-branches and questions with it.
// Refused with "شاخه انتخابی صحیح نمی باشد" when newParent is the branch itself or lies below
// it. Unchanged when tbSubject (the main tree's cursor) does not have the branch or its parent
// is newParent already. tbSubject is left on the moved branch. The branch moves only from the
// parent tbSubject's record shows: when another editor moved or deleted it (or the target)
// since, nothing is written, the tree is read again and the refusal says what happened.
Outcome moveBranch(TDM &dm, qint64 subId, qint64 newParent, SiblingOrder order = SiblingOrder::Keep);

// The up and down arrows: moves the branch one place up (step -1) or down (+1) among its
// siblings and numbers them 1, 2, ... Unchanged when it is first or last already, or unknown.
// tbSubject is reloaded in the new order and stays on the branch. Refused,
// as moveBranch, when tbSubject shows the branch below another parent than it now has.
Outcome moveBranchOnePlace(TDM &dm, qint64 subId, int step);

// Gives the branch the title, stored as typed (no trimming, no letter folding). Unchanged when
// tbSubject is closed, the branch is unknown or has that title already, or the title is
// seenTitle. tbSubject is left on the branch (it is made current first). With seenTitle (the
// title the user was shown) the title is written only over that one: when another editor
// changed it since, StoreError Conflict is thrown and nothing stays pending.
Outcome renameBranch(TDM &dm, qint64 subId, const QString &title,
                     const std::optional<QVariant> &seenTitle = std::nullopt);

// The branch's title as stored now (null when it has none or is gone).
QVariant storedBranchTitle(TDM &dm, qint64 subId);

enum class BranchPlace {
    TopLevel,  // "درج در ریشه"
    Child,     // "درج در زیرشاخه": below tbSubject's current branch (the top level when none)
};
// Adds a branch with the title, stored as typed, after the last branch of its parent; returns
// its SubID. tbSubject is on the new branch afterwards. On failure nothing is pending and
// tbSubject is where it was, so the same call may simply be made again.
qint64 insertBranch(TDM &dm, BranchPlace place, const QString &title);

// Why a branch cannot go below itself or one of its own sub-branches.
QString branchCycleRefusal();

// The question the window asks before deleting: "آیا از حذف شاخه اطمینان دارید؟", and when
// anything hangs below it, on a second line how many branches and questions go with it.
QString deleteBranchQuestion(TDM &dm, qint64 subId);
// Deletes the branch, every branch below it and all their questions, in one transaction, after
// the "delete-branch" backup copy. Unchanged when tbSubject does not have the branch (it is
// made current first). tbSubject is left where a deleted record leaves it; tbMain is reloaded.
Outcome deleteBranch(TDM &dm, qint64 subId);

// ---- Title search (QryTreeSearch) ----

enum class TitleSearchStep {
    Search,  // a new search for text, to the first hit
    Next,
    Prior,
};
struct TitleHit : Outcome
{
    qint64 branch = 0;  // when Done: the SubID of the hit, for the window to select in its tree
};
// One step of the subject title search. The hits are one list for the whole program, as the
// main window and the branch picker share them: a search in either replaces what the other
// walks. Refused with "عبارت مورد نظر یافت نشد!" when there is no (further) hit; the position
// in the hits stays.
TitleHit titleSearchStep(TDM &dm, TitleSearchStep step, const QString &text = QString());

// ---- Pictures and colours (tbPic) ----

// The stored picture of the column (Login, Main, NullPage, About, Logo1, Logo2), decoded in
// that column's format; a null image when there is none or it does not decode.
QImage storedPicture(TDM &dm, const QString &column);

struct PictureOutcome : Outcome
{
    QImage picture;  // when Done: the picture stored, for the window to show at once
};
// Stores the file as the picture of the column, after the "replace-picture" backup copy.
// Refused with "فایل انتخاب شده خوانده نشد." when the file cannot be read, and with
// "فایل انتخاب شده تصویر PNG نیست و ذخیره نشد." (JPEG for the JPEG columns) when it is not a
// picture in the column's format. tbPic stays on its one record.
PictureOutcome storePicture(TDM &dm, const QString &column, const QString &filePath);

enum class ColourField { Tree, Main, Login };
struct ColourTexts
{
    QString tree;   // TreeColor: the subject tree's background
    QString main;   // MainColor: the main window's background
    QString login;  // LoginColor: the entry window's background
};
// The caption of a colour's box in the colour window, as its message names it.
QString colourCaption(ColourField field);
ColourTexts storedColours(TDM &dm);
// Checks the three colour texts, then stores them. Refused, storing nothing, with "رنگ «…» معتبر
// نیست. …" naming the first text that is no colour; *invalid (when given) is set to it.
Outcome storeColours(TDM &dm, const ColourTexts &colours, ColourField *invalid = nullptr);

}
