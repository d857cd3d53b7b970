#include "data/operations.h"
#include "data/branchorder.h"
#include "data/branchscope.h"
#include "data/titlesearch.h"
#include "data/uDM.h"
#include "store/backup.h"
#include "store/storeerror.h"
#include "store/table.h"
#include "core/colortext.h"
#include "core/letterfolding.h"
#include "core/persiandigits.h"
#include "core/pictureformat.h"
#include "core/questiontext.h"

#include <QFile>
#include <QSqlQuery>

namespace Operations {

namespace {
const QString kNotFound = QStringLiteral("عبارت مورد نظر یافت نشد!");
const QString kBranchMovedMeanwhile = QStringLiteral(
    "ویرایشگر دیگری این شاخه را در این میان جابجا کرده است و جابجایی شما انجام نشد. "
    "درخت از نو بارگذاری شد تا جای کنونی شاخه را ببینید؛ اگر هنوز لازم است، دوباره آن را جابجا کنید.");
const QString kBranchDeletedMeanwhile = QStringLiteral(
    "ویرایشگر دیگری این شاخه را در این میان حذف کرده است و جابجایی انجام نشد. درخت از نو بارگذاری شد.");
const QString kTargetChangedMeanwhile = QStringLiteral(
    "ویرایشگر دیگری شاخه مقصد را در این میان حذف یا جابجا کرده است و جابجایی انجام نشد. "
    "درخت از نو بارگذاری شد؛ اگر هنوز لازم است، شاخه مقصد را دوباره انتخاب کنید.");

bool hasRecord(const Table *t)
{
    return t->isActive() && !t->isEmpty();
}

qint64 currentKey(Table *t, const QString &keyField)
{
    return hasRecord(t) ? t->fieldByName(keyField).asInteger() : 0;
}

// Makes the record with the key current; false (and no move) when the cursor does not have it.
bool makeCurrent(Table *t, const QString &keyField, qint64 key)
{
    return t->isActive() && (t->fieldByName(keyField).asInteger() == key || t->locate(keyField, key));
}

// A move refused because another editor moved or deleted the branch (or the target) after the
// tree showed it: both trees are read again, so that the user sees where things are now and
// may move again from there.
Outcome branchChangedMeanwhile(TDM &dm, qint64 subId, bool branchMoved)
{
    const bool exists = dm.branchExists(subId);
    Table *t = &dm.branches();
    t->refresh();
    if (exists)
        makeCurrent(t, QStringLiteral("SubID"), subId);
    if (!exists)
        return Outcome::refusal(kBranchDeletedMeanwhile);
    return Outcome::refusal(branchMoved ? kBranchMovedMeanwhile : kTargetChangedMeanwhile);
}

// A run of writes to one cursor's table that must stand or fall together. On failure the
// rollback reloads every cursor, so none shows a record the file lost, nothing stays pending,
// and the cursor goes back to the record it was on (after a failed COMMIT it would otherwise
// stand where the lost record was).
template<typename Writes>
void inOneTransaction(Database &db, Table *cursor, const QString &keyField, Writes writes)
{
    const qint64 was = currentKey(cursor, keyField);
    try {
        Transaction t(db);
        writes();
        t.commit();
    } catch (...) {
        cursor->cancel();
        if (was != 0)
            makeCurrent(cursor, keyField, was);
        throw;
    }
}
}

SavedQuestion saveQuestion(TDM &dm, const QString &question, const QString &answer, qint64 branch)
{
    Table *t = &dm.questions();
    // Stored texts and search words meet in one folded form.
    SavedQuestion saved{foldPersianLetters(question), foldPersianLetters(answer)};
    if (t->state() == DataSet::Browse)
        t->edit();
    t->fieldByName(QStringLiteral("Q2")).setAsString(questionListTitle(saved.question));
    t->fieldByName(QStringLiteral("Lang")).setAsString(QStringLiteral("Fa"));
    t->fieldByName(QStringLiteral("Mazhab")).setAsString(QStringLiteral("تشیع"));
    t->fieldByName(QStringLiteral("P"))
        .setAsInteger(branch != 0 ? branch : currentKey(&dm.branches(), QStringLiteral("SubID")));
    t->fieldByName(QStringLiteral("Q")).setAsString(saved.question);
    t->fieldByName(QStringLiteral("A")).setAsString(saved.answer);
    // The post is one transaction; a failure keeps the record pending for another try.
    t->post();
    dm.tbMainAfterScroll(t);
    return saved;
}

Outcome moveQuestion(TDM &dm, qint64 questionId, qint64 branch)
{
    Table *t = &dm.questions();
    if (!hasRecord(t) || !makeCurrent(t, QStringLiteral("ID"), questionId)
        || t->fieldByName(QStringLiteral("P")).asInteger() == branch)
        return Outcome::nothing();
    t->edit();
    t->fieldByName(QStringLiteral("P")).setAsInteger(branch);
    // A move that fails is dropped at once: nothing may stay pending for a later post.
    t->postOrCancel();
    // The question left the branch on show: the view shows the list's new current question.
    dm.tbMainAfterScroll(t);
    return Outcome::ok();
}

Outcome moveBranch(TDM &dm, qint64 moving, qint64 newParent, SiblingOrder order)
{
    Table *t = &dm.branches();
    if (!hasRecord(t) || !makeCurrent(t, QStringLiteral("SubID"), moving))
        return Outcome::nothing();
    // The parent the tree shows: the branch moves from there, or not at all.
    const QVariant seenParent = t->fieldByName(QStringLiteral("Parent")).value();
    // Below itself the branch and its sub-branches would form a cycle, cut off from the top.
    if (newParent != 0 && branchWithDescendants(dm.database(), moving).contains(newParent))
        return Outcome::refusal(branchCycleRefusal());
    if (seenParent.toLongLong() == newParent)
        return Outcome::nothing();
    try {
        inOneTransaction(dm.database(), t, QStringLiteral("SubID"), [&] {
            t->editExpecting(QStringLiteral("Parent"), seenParent);
            t->fieldByName(QStringLiteral("Parent")).setAsInteger(newParent);
            if (order == SiblingOrder::AfterLastChild)
                t->fieldByName(QStringLiteral("ItemOrder"))
                    .setAsInteger(orderAfterLastSibling(dm.database(), newParent));
            t->post();
        });
    } catch (const StoreError &e) {
        // Conflict: moved elsewhere meanwhile. Refused: the branch or the target is gone, or
        // the target now lies below the branch.
        if (e.kind() != StoreError::Kind::Conflict && e.kind() != StoreError::Kind::Refused)
            throw;
        return branchChangedMeanwhile(dm, moving, e.kind() == StoreError::Kind::Conflict);
    }
    return Outcome::ok();
}

Outcome moveBranchOnePlace(TDM &dm, qint64 subId, int step)
{
    Table *t = &dm.branches();
    if (!hasRecord(t))
        return Outcome::nothing();
    // Among the siblings the tree shows: a branch moved to another parent meanwhile is left
    // where it is (the cursor's record is what the tree shows).
    const bool shown = t->fieldByName(QStringLiteral("SubID")).asInteger() == subId;
    const qint64 seenParent = shown ? t->fieldByName(QStringLiteral("Parent")).asInteger() : 0;
    bool movedElsewhere = false, moved = false;
    {
        Transaction write(dm.database());
        QString title;
        qint64 parent = 0;
        const bool exists = dm.findBranch(subId, &title, &parent);
        movedElsewhere = shown && (!exists || parent != seenParent);
        moved = !movedElsewhere && exists && moveBranchAmongSiblings(dm.database(), subId, step);
        write.commit();
    }
    if (movedElsewhere)
        return branchChangedMeanwhile(dm, subId, true);
    if (!moved)
        return Outcome::nothing();
    // The tree follows tbSubject's new order; the moved branch stays the current one.
    t->refresh();
    makeCurrent(t, QStringLiteral("SubID"), subId);
    return Outcome::ok();
}

Outcome renameBranch(TDM &dm, qint64 subId, const QString &title, const std::optional<QVariant> &seenTitle)
{
    Table *t = &dm.branches();
    // Nothing typed over what was shown: nothing to write, whatever another editor did.
    if (!makeCurrent(t, QStringLiteral("SubID"), subId) || (seenTitle && seenTitle->toString() == title))
        return Outcome::nothing();
    if (seenTitle)
        t->editExpecting(QStringLiteral("Title"), *seenTitle);
    else
        t->edit();
    if (t->fieldByName(QStringLiteral("Title")).asString() == title) {
        t->cancel();
        return Outcome::nothing();
    }
    // Stored as typed, without letter folding.
    t->fieldByName(QStringLiteral("Title")).setAsString(title);
    t->postOrCancel();
    return Outcome::ok();
}

QVariant storedBranchTitle(TDM &dm, qint64 subId)
{
    QSqlQuery q = dm.database().exec(QStringLiteral("SELECT Title FROM Subject WHERE SubID = ?"), {subId});
    return q.next() ? q.value(0) : QVariant();
}

qint64 insertBranch(TDM &dm, BranchPlace place, const QString &title)
{
    Table *t = &dm.branches();
    const qint64 parent = place == BranchPlace::Child ? currentKey(t, QStringLiteral("SubID")) : 0;
    // The order read and the record written in one transaction: no other writer comes between.
    inOneTransaction(dm.database(), t, QStringLiteral("SubID"), [&] {
        const int order = orderAfterLastSibling(dm.database(), parent);
        t->insert();
        // Stored as typed: no trimming and no letter folding.
        t->fieldByName(QStringLiteral("Title")).setAsString(title);
        t->fieldByName(QStringLiteral("Parent")).setAsInteger(parent);
        t->fieldByName(QStringLiteral("ItemOrder")).setAsInteger(order);
        t->post();
    });
    return t->fieldByName(QStringLiteral("SubID")).asInteger();
}

QString branchCycleRefusal()
{
    return QStringLiteral(
        "شاخه انتخابی صحیح نمی باشد: شاخه را نمی‌توان به زیر خودش یا یکی از زیرشاخه‌هایش برد.");
}

QString deleteBranchQuestion(TDM &dm, qint64 subId)
{
    const BranchContents contents = countBranchContents(dm.database(), subId);
    QString question = QStringLiteral("آیا از حذف شاخه اطمینان دارید؟");
    // Only what is there is named: no "۰ زیرشاخه".
    QStringList parts;
    if (contents.branchesBelow > 0)
        parts << QStringLiteral("%1 زیرشاخه").arg(persianNumber(contents.branchesBelow));
    if (contents.questions > 0)
        parts << QStringLiteral("%1 سوال").arg(persianNumber(contents.questions));
    if (!parts.isEmpty())
        question += QStringLiteral("\nبا این شاخه %1 نیز حذف می شود.").arg(parts.join(QStringLiteral(" و ")));
    return question;
}

Outcome deleteBranch(TDM &dm, qint64 subId)
{
    Table *t = &dm.branches();
    if (subId == 0 || !hasRecord(t) || !makeCurrent(t, QStringLiteral("SubID"), subId))
        return Outcome::nothing();
    Backup::beforeCommand(dm.database(), QStringLiteral("delete-branch"), QString(), dm.backupProgress());
    // The data module's cascade takes the branches below and all their questions in the
    // delete's own transaction.
    t->remove();
    return Outcome::ok();
}

TitleHit titleSearchStep(TDM &dm, TitleSearchStep step, const QString &text)
{
    Query &hits = *dm.QryTreeSearch;
    std::optional<qint64> hit;
    switch (step) {
    case TitleSearchStep::Search: hit = TitleSearch::search(hits, text); break;
    case TitleSearchStep::Next: hit = TitleSearch::nextHit(hits); break;
    case TitleSearchStep::Prior: hit = TitleSearch::priorHit(hits); break;
    }
    TitleHit found;
    if (!hit) {
        found.kind = Outcome::Refused;
        found.message = kNotFound;
        return found;
    }
    found.kind = Outcome::Done;
    found.branch = *hit;
    return found;
}

QImage storedPicture(TDM &dm, const QString &column)
{
    Table *pic = dm.tbPic;
    if (!hasRecord(pic))
        return QImage();
    return PictureFormat::decode(pic->blob(column), PictureFormat::ofColumn(column));
}

PictureOutcome storePicture(TDM &dm, const QString &column, const QString &filePath)
{
    PictureOutcome outcome;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        outcome.kind = Outcome::Refused;
        outcome.message = QStringLiteral("فایل انتخاب شده خوانده نشد.");
        return outcome;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    const char *format = PictureFormat::ofColumn(column);
    // A file the windows could not read back later is not stored.
    const QImage picture = PictureFormat::decode(bytes, format);
    if (picture.isNull()) {
        outcome.kind = Outcome::Refused;
        outcome.message = PictureFormat::isPng(format) ? QStringLiteral("فایل انتخاب شده تصویر PNG نیست و ذخیره نشد.")
                                                       : QStringLiteral("فایل انتخاب شده تصویر JPEG نیست و ذخیره نشد.");
        return outcome;
    }
    Backup::beforeCommand(dm.database(), QStringLiteral("replace-picture"), QString(), dm.backupProgress());
    Table *pic = dm.tbPic;
    pic->first();
    pic->edit();
    pic->fieldByName(column).setValue(bytes);
    pic->postOrCancel();
    outcome.kind = Outcome::Done;
    outcome.picture = picture;
    return outcome;
}

QString colourCaption(ColourField field)
{
    switch (field) {
    case ColourField::Tree: return QStringLiteral("پنل موضوعات");
    case ColourField::Main: return QStringLiteral("رنگ زمینه صفحه اصلی");
    case ColourField::Login: return QStringLiteral("رنگ زمینه صفحه ورود");
    }
    return QString();
}

ColourTexts storedColours(TDM &dm)
{
    Table *pic = dm.tbPic;
    if (!hasRecord(pic))
        return {};
    return {pic->fieldByName(QStringLiteral("TreeColor")).asString(),
            pic->fieldByName(QStringLiteral("MainColor")).asString(),
            pic->fieldByName(QStringLiteral("LoginColor")).asString()};
}

Outcome storeColours(TDM &dm, const ColourTexts &colours, ColourField *invalid)
{
    // Every text is checked before the record is written: the main and entry windows read
    // these columns strictly.
    const std::pair<ColourField, QString> texts[] = {
        {ColourField::Tree, colours.tree}, {ColourField::Main, colours.main}, {ColourField::Login, colours.login}};
    for (const auto &[field, text] : texts) {
        ColorValue unused = 0;
        if (!ColorText::tryFromText(text, &unused)) {
            if (invalid)
                *invalid = field;
            return Outcome::refusal(QStringLiteral("رنگ «%1» معتبر نیست. رنگ را با دکمه کنار کادر انتخاب کنید، "
                                                   "یا نام رنگ (مانند clRed) یا $ و هشت رقم مبنای شانزده بنویسید.")
                                        .arg(colourCaption(field)));
        }
    }
    Table *pic = dm.tbPic;
    pic->first();
    pic->edit();
    pic->fieldByName(QStringLiteral("TreeColor")).setAsString(colours.tree);
    pic->fieldByName(QStringLiteral("MainColor")).setAsString(colours.main);
    pic->fieldByName(QStringLiteral("LoginColor")).setAsString(colours.login);
    // Nothing half-done stays behind for the next edit of the record.
    pic->postOrCancel();
    return Outcome::ok();
}

}
