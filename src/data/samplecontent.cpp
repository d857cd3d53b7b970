/*
 * Supplies a ready-made Persian starter knowledge base: a tree of subject branches, questions with
 * answers filed under those branches, and the text of three information pages. Everything is built
 * from literals in the code on each call; nothing is read, stored or remembered between calls, so
 * the functions can be called in any order. The branch and question tables are tied together only
 * by the numbers of the Key enum, which go out as plain ints in Branch::key, Branch::parent and
 * Question::branch. The pages stand apart from that tree and are chosen by Page. Answers and pages
 * each carry a fixed sentence that marks them as sample text.
 */
#include "data/samplecontent.h"

#include <QStringList>

namespace SampleContent {

namespace {

// Every answer opens with this line, so sample text is never taken for a real answer.
const QString kSampleAnswer = QStringLiteral("این پاسخ نمونه است و تنها برای نمایش برنامه آمده است.");
// The page counterpart of kSampleAnswer: it tells the reader that the text has to be replaced by
// the centre's own before the program is put to use. pageParagraphs() places it second, right
// below the title, in every list it returns, so a page whose real text has been filled in has to
// drop this entry too.
const QString kSamplePage = QStringLiteral(
    "این متن نمونه است و باید پیش از به‌کارگیری برنامه با متن مرکز شما جایگزین شود.");

// Branch keys, named so that the questions below read clearly.
enum Key {
    // Numbering starts at 1 because 0 in Branch::parent means a top-level branch; a branch with
    // key 0 could not be told from "no parent". The rest count on from here, so Prayer is 2 and
    // EmptyBranch is 12. A name inserted in the middle shifts every later number; the two tables
    // still agree, since both use the names. The enum is unscoped so that the names convert to the
    // int fields without a cast.
    Worship = 1,
    Prayer,
    PrayerTimes,
    TravellerPrayer,
    Fasting,
    Purity,
    Ablution,
    Cleanliness,
    Ethics,
    FamilyAndNeighbours,
    HonestyAndCharity,
    EmptyBranch,
};

// Builds one entry of the question table and is the one place where the sample sentence is put in
// front of an answer. An entry written as a bare Question in questions() would compile but lack
// that mark. The branch is a Key value and is not checked here: a number that branches() does not
// list would give a question without a branch.
Question ask(int branch, const QString &question, const QStringList &lines)
{
    // The parentheses matter: the sample sentence and the lines are first made one list, and
    // join() then runs over the whole of it. Without them only the lines would be joined. The
    // separator goes between items and not after the last, so three lines give four lines of text
    // with three "\n", and an empty list gives the sample sentence alone.
    return {branch, question, (QStringList{kSampleAnswer} + lines).join(QLatin1Char('\n'))};
}

}

// Lists the tree flat, each parent ahead of its sub-branches, so a reader going from front to back
// has already met the parent when a child names it. Keep that when adding a row: Prayer (2) names
// Worship (1) as its parent, and PrayerTimes (3) names Prayer, which makes three levels.
QVector<Branch> branches()
{
    // The last number is the place among siblings and starts again at 1 under each parent: Prayer
    // and Fasting are 1 and 2 below Worship, while the four top-level branches run from 1 to 4
    // among themselves. Only the top-level titles carry the word «نمونه»; the branches below rely
    // on their parent's title for that mark, so a new top-level branch needs it in its own.
    return {
        {Worship, 0, QStringLiteral("نمونه: احکام نماز و روزه"), 1},
        {Prayer, Worship, QStringLiteral("نماز"), 1},
        {PrayerTimes, Prayer, QStringLiteral("وقت نماز"), 1},
        {TravellerPrayer, Prayer, QStringLiteral("نماز مسافر"), 2},
        {Fasting, Worship, QStringLiteral("روزه"), 2},
        {Purity, 0, QStringLiteral("نمونه: طهارت و پاکیزگی"), 2},
        {Ablution, Purity, QStringLiteral("وضو"), 1},
        {Cleanliness, Purity, QStringLiteral("پاکیزگی در زندگی روزانه"), 2},
        {Ethics, 0, QStringLiteral("نمونه: اخلاق"), 3},
        {FamilyAndNeighbours, Ethics, QStringLiteral("خانواده و همسایه"), 1},
        {HonestyAndCharity, Ethics, QStringLiteral("راستی و نیکوکاری"), 2},
        // Left without questions on purpose, to show the page of an empty branch.
        {EmptyBranch, 0, QStringLiteral("نمونه: شاخه بدون پرسش"), 4},
    };
}

// Returns 31 questions, each tied to its branch by key. They hang on inner branches as well as on
// leaves: Worship, Prayer, Purity and Ethics have sub-branches and questions of their own. Each
// branch has at least one, except EmptyBranch.
QVector<Question> questions()
{
    return {
        ask(Worship, QStringLiteral("نماز در اسلام چه جایگاهی دارد؟"),
            {QStringLiteral(
                 "نماز ستون دین و مهم‌ترین عبادت روزانه مسلمان است."),
             QStringLiteral(
                 "مسلمان هر روز پنج بار با نماز به یاد خدا می‌افتد و با او سخن می‌گوید."),
             QStringLiteral(
                 "در روایات آمده است که نماز، نخستین عملی است که از انسان پرسیده می‌شود.")}),

        ask(Prayer, QStringLiteral("نمازهای واجب روزانه کدام‌اند؟"),
            {QStringLiteral("نمازهای واجب روزانه پنج نماز است: صبح، ظهر، عصر، مغرب و عشا."),
             QStringLiteral("هر یک از این نمازها وقت معینی دارد که باید در همان وقت خوانده شود.")}),
        ask(Prayer, QStringLiteral("هر یک از نمازهای روزانه چند رکعت است؟"),
            {QStringLiteral("نماز صبح دو رکعت است."), QStringLiteral("نماز ظهر و نماز عصر هر کدام چهار رکعت است."),
             QStringLiteral("نماز مغرب سه رکعت و نماز عشا چهار رکعت است."),
             QStringLiteral("روی هم، نمازهای واجب روزانه هفده رکعت است.")}),
        ask(Prayer, QStringLiteral("قبله چیست و نمازگزار به کدام سو می‌ایستد؟"),
            {QStringLiteral("قبله، خانه کعبه در شهر مکه است."),
             QStringLiteral(
                 "نمازگزار در هر جای جهان که باشد، رو به سوی کعبه نماز می‌خواند."),
             QStringLiteral(
                 "جهت قبله را می‌توان با قبله‌نما یا نقشه‌های معتبر پیدا کرد.")}),
        ask(Prayer, QStringLiteral("نماز جماعت چه فضیلتی دارد؟"),
            {QStringLiteral("نماز جماعت پاداشی بسیار بیشتر از نماز فرادا دارد."),
             QStringLiteral("این نماز مایه همدلی و آشنایی نمازگزاران با یکدیگر است."),
             QStringLiteral(
                 "شرکت در نماز جماعت مسجد محل، به‌ویژه سفارش شده است.")}),

        ask(PrayerTimes, QStringLiteral("وقت نماز صبح از کی تا کی است؟"),
            {QStringLiteral("وقت نماز صبح از طلوع فجر (اذان صبح) آغاز می‌شود."),
             QStringLiteral("این وقت تا طلوع آفتاب ادامه دارد."),
             QStringLiteral("بهتر است نماز در اول وقت خوانده شود.")}),
        ask(PrayerTimes, QStringLiteral("وقت نماز مغرب چه زمانی آغاز می‌شود؟"),
            {QStringLiteral("وقت نماز مغرب پس از غروب آفتاب آغاز می‌شود."),
             QStringLiteral("زمان دقیق آن در جدول اوقات شرعی هر شهر آمده است.")}),
        ask(PrayerTimes, QStringLiteral("از کجا بدانیم وقت نماز رسیده است؟"),
            {QStringLiteral(
                 "اذان مسجدها و رسانه‌ها، آغاز وقت نماز را اعلام می‌کند."),
             QStringLiteral(
                 "جدول اوقات شرعی هر شهر نیز ساعت اذان‌ها را برای هر روز سال نشان می‌دهد."),
             QStringLiteral(
                 "اگر کسی به رسیدن وقت یقین ندارد، صبر می‌کند تا یقین کند.")}),

        ask(TravellerPrayer, QStringLiteral("نماز مسافر چگونه است؟"),
            {QStringLiteral(
                 "مسافر نمازهای چهار رکعتی را دو رکعتی می‌خواند؛ به این نماز «شکسته» می‌گویند."),
             QStringLiteral(
                 "شرایط سفری که نماز را شکسته می‌کند، در رساله‌های عملیه به تفصیل آمده است.")}),
        ask(TravellerPrayer,
            QStringLiteral("آیا نماز صبح و مغرب در سفر شکسته می‌شود؟"),
            {QStringLiteral(
                 "خیر؛ تنها نمازهای چهار رکعتی در سفر شکسته می‌شود."),
             QStringLiteral("نماز صبح در سفر هم دو رکعت و نماز مغرب سه رکعت است.")}),

        ask(Fasting, QStringLiteral("روزه ماه رمضان بر چه کسانی واجب است؟"),
            {QStringLiteral("روزه رمضان بر هر مسلمان بالغ و عاقلی که توانایی آن را دارد واجب است."),
             QStringLiteral(
                 "بیمار و مسافر در شرایطی روزه نمی‌گیرند و بعدها قضای آن را به جا می‌آورند."),
             QStringLiteral("کسی که روزه برایش زیان دارد، نباید روزه بگیرد.")}),
        ask(Fasting,
            QStringLiteral("روزه از چه زمانی آغاز می‌شود و کی پایان می‌یابد؟"),
            {QStringLiteral("روزه از اذان صبح آغاز می‌شود."),
             QStringLiteral(
                 "روزه‌دار تا وقت مغرب از خوردن و آشامیدن و دیگر مبطلات روزه پرهیز می‌کند."),
             QStringLiteral("با رسیدن وقت مغرب، روزه‌دار افطار می‌کند.")}),
        ask(Fasting, QStringLiteral("سحری خوردن چه فضیلتی دارد؟"),
            {QStringLiteral("خوردن سحری پیش از اذان صبح سفارش شده است."),
             QStringLiteral(
                 "سحری به روزه‌دار توان می‌دهد تا روزه را آسان‌تر به پایان برساند."),
             QStringLiteral(
                 "لحظه‌های سحر، زمان مناسبی برای دعا و نیایش نیز هست.")}),
        ask(Fasting, QStringLiteral("اگر کسی به سبب بیماری روزه نگیرد چه باید بکند؟"),
            {QStringLiteral(
                 "او پس از بهبودی، روزه‌هایی را که نگرفته است قضا می‌کند."),
             QStringLiteral(
                 "اگر بیماری تا رمضان بعد ادامه یابد، حکم دیگری دارد که در رساله‌ها آمده است.")}),

        ask(Purity, QStringLiteral("پاکیزگی در اسلام چه جایگاهی دارد؟"),
            {QStringLiteral("در روایات آمده است که پاکیزگی از ایمان است."),
             QStringLiteral(
                 "پاکی تن، لباس و محل عبادت، شرط درستی بسیاری از عبادت‌هاست."),
             QStringLiteral(
                 "پاکیزگی، هم سلامت تن را نگه می‌دارد و هم مایه آرامش دیگران است.")}),

        ask(Ablution, QStringLiteral("وضو چگونه گرفته می‌شود؟"),
            {QStringLiteral(
                 "نخست نیت می‌کنیم که برای نزدیکی به خدا وضو بگیریم."),
             QStringLiteral("سپس صورت را از رستنگاه موی سر تا چانه می‌شوییم."),
             QStringLiteral(
                 "پس از آن دست راست و سپس دست چپ را از آرنج تا سر انگشتان می‌شوییم."),
             QStringLiteral("در پایان، جلوی سر و روی پاها را مسح می‌کنیم.")}),
        ask(Ablution, QStringLiteral("آیا برای وضو آب پاک لازم است؟"),
            {QStringLiteral("بله؛ آب وضو باید پاک و مباح باشد."),
             QStringLiteral("اعضای وضو نیز باید هنگام شستن و مسح پاک باشند.")}),
        ask(Ablution, QStringLiteral("چه چیزهایی وضو را باطل می‌کند؟"),
            {QStringLiteral(
                 "خوابی که چشم و گوش را فرا بگیرد، وضو را باطل می‌کند."),
             QStringLiteral("قضای حاجت نیز وضو را باطل می‌کند."),
             QStringLiteral(
                 "فهرست کامل مبطلات وضو در رساله‌های عملیه آمده است.")}),

        ask(Cleanliness, QStringLiteral("مسواک زدن چه سفارشی دارد؟"),
            {QStringLiteral("مسواک زدن کاری پسندیده است و در سیره پیامبر اکرم (ص) بر آن تأکید شده است."),
             QStringLiteral(
                 "مسواک زدن پیش از نماز و پیش از خواب، به‌ویژه سفارش شده است.")}),
        ask(Cleanliness, QStringLiteral("پاکیزگی لباس و خانه چه اهمیتی دارد؟"),
            {QStringLiteral("لباس پاکیزه و آراسته، نشانه احترام به خود و دیگران است."),
             QStringLiteral(
                 "خانه پاکیزه، محیطی آرام و سالم برای خانواده فراهم می‌کند."),
             QStringLiteral("پوشیدن لباس پاکیزه برای نماز و رفتن به مسجد سفارش شده است.")}),
        ask(Cleanliness, QStringLiteral("آیا پاکیزه نگه داشتن محیط عمومی هم وظیفه است؟"),
            {QStringLiteral(
                 "بله؛ آلوده کردن کوچه، بوستان و دیگر مکان‌های عمومی، آزار رساندن به مردم است."),
             QStringLiteral("در روایات، برداشتن چیزی آزاردهنده از سر راه مردم، کاری نیک شمرده شده است.")}),

        ask(Ethics, QStringLiteral("خوش‌اخلاقی چه جایگاهی در دین دارد؟"),
            {QStringLiteral(
                 "پیامبر اکرم (ص) فرموده‌اند که برای کامل کردن مکارم اخلاق برانگیخته شده‌اند."),
             QStringLiteral(
                 "خوش‌اخلاقی، دوستی میان مردم را افزون می‌کند و کارها را آسان می‌سازد.")}),

        ask(FamilyAndNeighbours, QStringLiteral("نیکی به پدر و مادر چه اهمیتی دارد؟"),
            {QStringLiteral("قرآن کریم پس از فرمان به پرستش خدا، به نیکی به پدر و مادر فرمان داده است."),
             QStringLiteral("حتی گفتن سخنی که آنان را برنجاند، نکوهش شده است."),
             QStringLiteral(
                 "نیکی به آنان، به‌ویژه در روزگار پیری، از برترین کارهاست.")}),
        ask(FamilyAndNeighbours, QStringLiteral("رفتار با همسایه چگونه باید باشد؟"),
            {QStringLiteral("همسایه حق دارد که از ما آزاری نبیند."),
             QStringLiteral(
                 "احوال‌پرسی، کمک در هنگام نیاز و رعایت آرامش او سفارش شده است."),
             QStringLiteral("در روایات، درباره حق همسایه بسیار تأکید شده است.")}),
        ask(FamilyAndNeighbours, QStringLiteral("صله رحم یعنی چه؟"),
            {QStringLiteral(
                 "صله رحم یعنی پیوند داشتن و رفت‌وآمد با خویشاوندان."),
             QStringLiteral(
                 "دیدار، احوال‌پرسی و یاری رساندن به خویشان، همه از صله رحم است."),
             QStringLiteral("بریدن از خویشاوندان، کاری ناپسند شمرده شده است.")}),
        ask(FamilyAndNeighbours, QStringLiteral("با فرزندان چگونه رفتار کنیم؟"),
            {QStringLiteral("با مهربانی و احترام با آنان رفتار کنیم."),
             QStringLiteral("میان فرزندان به عدالت رفتار کنیم و یکی را بر دیگری برتری ندهیم."),
             QStringLiteral(
                 "آموزش و تربیت نیکوی فرزندان، از وظیفه‌های پدر و مادر است.")}),

        ask(HonestyAndCharity, QStringLiteral("راستگویی چه ارزشی دارد؟"),
            {QStringLiteral("راستگویی پایه اعتماد میان مردم است."),
             QStringLiteral(
                 "دروغ، اعتماد را از میان می‌برد و از گناهان نکوهیده است."),
             QStringLiteral("در روایات، راستگویی نشانه ایمان شمرده شده است.")}),
        ask(HonestyAndCharity, QStringLiteral("وفای به عهد یعنی چه؟"),
            {QStringLiteral(
                 "وفای به عهد یعنی انجام دادن قول و قراری که با دیگران گذاشته‌ایم."),
             QStringLiteral(
                 "قرآن کریم مؤمنان را به وفای به پیمان‌ها فرمان داده است.")}),
        ask(HonestyAndCharity, QStringLiteral("صدقه دادن چه فایده‌ای دارد؟"),
            {QStringLiteral("صدقه گرهی از کار نیازمندان می‌گشاید."),
             QStringLiteral("در روایات آمده است که صدقه بلا را دور می‌کند."),
             QStringLiteral("بهتر است صدقه پنهانی و بی‌منت داده شود.")}),
        ask(HonestyAndCharity, QStringLiteral("آیا نیکوکاری تنها با مال است؟"),
            {QStringLiteral("خیر؛ هر کار نیکی که به دیگران سود برساند، نیکوکاری است."),
             QStringLiteral("آموختن دانش، یاری رساندن با وقت و نیرو، و حتی لبخند و سخن نیکو، نوعی صدقه است.")}),
        ask(HonestyAndCharity, QStringLiteral("غیبت چیست و چرا نکوهش شده است؟"),
            {QStringLiteral(
                 "غیبت یعنی گفتن عیب پنهان کسی در نبود او، به گونه‌ای که اگر بشنود ناراحت شود."),
             QStringLiteral("قرآن کریم غیبت را به خوردن گوشت برادر مرده تشبیه کرده است."),
             QStringLiteral(
                 "غیبت دوستی‌ها را از میان می‌برد و آبروی مردم را می‌ریزد.")}),
    };
}

// Gives the page's heading, which pageParagraphs() also uses as its first paragraph, so a title is
// changed here alone and the two cannot drift apart.
QString pageTitle(Page page)
{
    // There is no default label, so that a compiler which checks switches over enums can point out
    // a Page added without a title.
    switch (page) {
    case Page::Markaz: return QStringLiteral("معرفی مرکز");
    case Page::Site: return QStringLiteral("سایتهای مرکز");
    case Page::Pasokh: return QStringLiteral("عرصه های پاسخگویی");
    }
    // Reached only by a value that is none of the three pages; the title is then a null string.
    return QString();
}

// The first paragraph is the page's title.
QStringList pageParagraphs(Page page)
{
    // Each comma-separated item is one paragraph. A long paragraph is split into adjacent
    // literals, which the compiler glues together as they stand: the space at the end of a piece
    // keeps two words apart, and a comma put between the pieces would make two paragraphs of one.
    switch (page) {
    case Page::Markaz:
        return {
            pageTitle(page),
            kSamplePage,
            QStringLiteral("«مرکز پاسخگویی نمونه» مرکزی خیالی است که در این برنامه تنها برای نشان دادن جای "
                           "معرفی مرکز آمده است."),
            QStringLiteral(
                "چنین مرکزی پرسش‌های دینی مردم را دریافت می‌کند و پاسخ آن‌ها را به زبانی ساده و "
                "روشن و با تکیه بر منابع معتبر فراهم می‌آورد."),
            QStringLiteral(
                "پرسش‌ها از راه تلفن، نامه و پایگاه اینترنتی مرکز می‌رسد و پاسخ‌ها پس از بررسی "
                "کارشناسان، بر پایه موضوع دسته‌بندی می‌شود."),
            QStringLiteral(
                "این برنامه گزیده‌ای از این پرسش‌ها و پاسخ‌ها را در درختی از موضوعات در دسترس "
                "می‌گذارد و جستجو در آن‌ها را آسان می‌کند.")};
    // The third paragraph ends in a colon and introduces the addresses after it, so the order
    // counts. It also says that they point to no real site, so it has to go when a centre's real
    // addresses are put in. The host name used is one reserved for examples.
    case Page::Site:
        return {
            pageTitle(page),
            kSamplePage,
            QStringLiteral(
                "نشانی‌های زیر نمونه‌اند و به هیچ پایگاه واقعی اشاره ندارند:"),
            QStringLiteral("پایگاه اصلی مرکز: www.example.org"),
            QStringLiteral("بخش پرسش و پاسخ: www.example.org/pasokh"),
            QStringLiteral("نشانی پست الکترونیکی: info@example.org")};
    // The made-up centre's name is written out here and again in the Markaz text, so a change of
    // name has to be made in both. The three paragraphs after the one ending in a colon are its
    // list, each opening with the name of a field; the last paragraph covers everything else.
    case Page::Pasokh:
        return {
            pageTitle(page),
            kSamplePage,
            QStringLiteral(
                "«مرکز پاسخگویی نمونه» به پرسش‌هایی در این عرصه‌ها پاسخ می‌دهد:"),
            QStringLiteral("احکام: عبادات روزانه مانند نماز، روزه و طهارت، و احکام زندگی روزمره."),
            QStringLiteral(
                "اخلاق و تربیت: رفتار با خانواده، همسایگان و جامعه، و پرورش فضیلت‌های اخلاقی."),
            QStringLiteral(
                "قرآن و حدیث: معنای آیه‌ها و روایت‌ها و آشنایی با منابع دینی."),
            QStringLiteral(
                "پرسش‌های دیگر به کارشناسان هر عرصه سپرده می‌شود تا پاسخی دقیق فراهم آید.")};
    }
    // Each of the three pages has returned by now. For any other value the list still has its
    // usual two opening entries, though the first is then empty, as pageTitle() has no title to
    // give; a caller that takes the first paragraph as the heading still finds one.
    return {pageTitle(page), kSamplePage};
}

}
