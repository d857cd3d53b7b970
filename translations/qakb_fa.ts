<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fa_IR">
<context>
    <name>ContentCheck</name>
    <message>
        <source>a whole number of 1 or more</source>
        <translation>عددی درست، ۱ یا بیشتر</translation>
    </message>
    <message>
        <source>a whole number or nothing</source>
        <translation>عددی درست یا هیچ</translation>
    </message>
    <message>
        <source>the key of a branch (a whole number)</source>
        <translation>کلید یک شاخه (عددی درست)</translation>
    </message>
    <message>
        <source>0, nothing or the key of a branch</source>
        <translation>0، هیچ یا کلید یک شاخه</translation>
    </message>
    <message>
        <source>text or nothing</source>
        <translation>متن یا هیچ</translation>
    </message>
    <message>
        <source>text of at most 500 characters</source>
        <translation>متنی با حداکثر 500 نویسه</translation>
    </message>
    <message>
        <source>the bytes of a picture or nothing</source>
        <translation>بایت‌های یک تصویر یا هیچ</translation>
    </message>
    <message>
        <source>its parent %1 does not exist</source>
        <translation>شاخه بالای آن، %1، وجود ندارد</translation>
    </message>
    <message>
        <source>it lies below itself: the branches&apos; parents form a cycle</source>
        <translation>زیر خودش قرار گرفته است: شاخه‌های بالایی دور می‌زنند</translation>
    </message>
    <message>
        <source>its branch %1 does not exist</source>
        <translation>شاخه آن، %1، وجود ندارد</translation>
    </message>
    <message>
        <source>the table is missing</source>
        <translation>جدول وجود ندارد</translation>
    </message>
    <message>
        <source>it is a %1, not a table</source>
        <translation>این یک %1 است، نه جدول</translation>
    </message>
    <message>
        <source>it is a virtual table, not a table of rows</source>
        <translation>این جدولی مجازی است، نه جدولی از ردیف‌ها</translation>
    </message>
    <message>
        <source>the column %1 is missing</source>
        <translation>ستون %1 وجود ندارد</translation>
    </message>
    <message>
        <source>the column %1 is computed, not stored</source>
        <translation>ستون %1 محاسبه می‌شود، ذخیره نمی‌شود</translation>
    </message>
    <message>
        <source>the key is not %1</source>
        <translation>کلید %1 نیست</translation>
    </message>
    <message>
        <source>the key is given to more than one record</source>
        <translation>این کلید به بیش از یک رکورد داده شده است</translation>
    </message>
    <message>
        <source>%1 is not %2</source>
        <translation>%1 %2 نیست</translation>
    </message>
    <message>
        <source>%1 &quot;%2&quot; is not a colour text</source>
        <translation>%1 «%2» متن یک رنگ نیست</translation>
    </message>
    <message>
        <source>%1 picture records; a knowledge base has exactly one</source>
        <translation>%1 رکورد تصویرها؛ پایگاه دانش درست یکی دارد</translation>
    </message>
    <message>
        <source>not the program&apos;s own</source>
        <translation>از خود برنامه نیست</translation>
    </message>
    <message>
        <source>changed from the program&apos;s own</source>
        <translation>با آنچه برنامه می‌سازد فرق دارد</translation>
    </message>
    <message>
        <source>missing</source>
        <translation>وجود ندارد</translation>
    </message>
</context>
<context>
    <name>Intake</name>
    <message>
        <source>%1: no such file</source>
        <translation>%1: چنین فایلی نیست</translation>
    </message>
    <message>
        <source>%1 cannot be read</source>
        <translation>%1 خوانده نمی‌شود</translation>
    </message>
    <message>
        <source>%1 is not a SQLite file</source>
        <translation>%1 فایل SQLite نیست</translation>
    </message>
    <message>
        <source>it was made by a newer version of the program (schema %1; this one reads up to %2)</source>
        <translation>با نسخه تازه‌تری از برنامه ساخته شده است (ساختار %1؛ این نسخه تا %2 را می‌خواند)</translation>
    </message>
    <message>
        <source>the file is damaged: %1</source>
        <translation>فایل آسیب دیده است: %1</translation>
    </message>
</context>
<context>
    <name>ProgramText</name>
    <message>
        <source>The folder of the knowledge base (it holds Database/ and Files/).</source>
        <translation>پوشه پایگاه دانش (که Database/ و Files/ را دارد).</translation>
    </message>
    <message>
        <source>Show this help and end.</source>
        <translation>همین راهنما را نشان بده و پایان بده.</translation>
    </message>
    <message>
        <source>Show the version and the knowledge base the program would open.</source>
        <translation>نسخه برنامه و پایگاه دانشی را که برنامه باز می‌کند نشان بده.</translation>
    </message>
    <message>
        <source>qakb reads and edits a knowledge base of religious questions and answers in Persian.
Without --dir it opens the knowledge base beside the program when Database/ is there,
else the folder QAKB_DIR names, else your own ~/.local/share/qakb, else one installed
for every user (/usr/share/qakb, read-only).
Exit status: 0 done, 1 failed, 2 bad arguments.</source>
        <translation>qakb پایگاه دانش پرسش و پاسخ‌های دینی را نشان می‌دهد و ویرایش می‌کند.
بدون --dir پایگاه دانش کنار برنامه را باز می‌کند اگر Database/ آنجا باشد،
وگرنه پوشه‌ای که QAKB_DIR نام می‌برد، وگرنه پوشه خود شما ~/.local/share/qakb، وگرنه
پایگاه دانشی که برای همه کاربران نصب شده است (/usr/share/qakb، فقط خواندنی).
وضعیت پایان: 0 انجام شد، 1 ناموفق، 2 آرگومان نادرست.</translation>
    </message>
    <message>
        <source>unexpected argument %1</source>
        <translation>آرگومان ناخواسته %1</translation>
    </message>
    <message>
        <source>knowledge base: %1 (%2)</source>
        <translation>پایگاه دانش: %1 (%2)</translation>
    </message>
    <message>
        <source>knowledge base: none found; one would be made in %1</source>
        <translation>پایگاه دانش: پیدا نشد؛ یک پایگاه دانش تازه در %1 ساخته می‌شود</translation>
    </message>
</context>
<context>
    <name>QCommandLineParser</name>
    <message>
        <source>Missing value after &apos;%1&apos;.</source>
        <translation>پس از &apos;%1&apos; مقداری نیامده است.</translation>
    </message>
    <message>
        <source>Unexpected value after &apos;%1&apos;.</source>
        <translation>&apos;%1&apos; مقداری نمی‌گیرد.</translation>
    </message>
    <message>
        <source>Usage: %1</source>
        <translation>کاربرد: %1</translation>
    </message>
    <message>
        <source>Options:</source>
        <translation>گزینه‌ها:</translation>
    </message>
    <message>
        <source>Arguments:</source>
        <translation>آرگومان‌ها:</translation>
    </message>
    <message>
        <source>Unknown option &apos;%1&apos;.</source>
        <translation>گزینه ناشناخته &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>Unknown options: %1.</source>
        <translation>گزینه‌های ناشناخته: %1.</translation>
    </message>
    <message>
        <source>[options]</source>
        <translation>[گزینه‌ها]</translation>
    </message>
</context>
<context>
    <name>StoreText</name>
    <message>
        <source>A knowledge base on a server is not replaced from a file</source>
        <translation>پایگاه دانشی که روی سرور است از روی یک فایل جایگزین نمی‌شود</translation>
    </message>
    <message>
        <source>The backup of the knowledge base was not made, so this work was not done, lest anything be lost without a backup. Check the free space on the disk and the right to write in the Backups folder.

%1</source>
        <translation>نسخه پشتیبان بانک اطلاعات ساخته نشد، پس این کار انجام نشد تا چیزی بی‌پشتیبان از دست نرود. فضای آزاد دیسک و اجازه نوشتن در پوشه Backups را بررسی کنید.

%1</translation>
    </message>
    <message>
        <source>The file &apos;%1&apos; exists already; a backup is not written over it.</source>
        <translation>پرونده '%1' از پیش هست؛ نسخه پشتیبان روی آن نوشته نمی‌شود.</translation>
    </message>
    <message>
        <source>The database folder &apos;%1&apos; does not exist</source>
        <translation>پوشه بانک اطلاعات '%1' وجود ندارد</translation>
    </message>
    <message>
        <source>The knowledge base &apos;%1&apos; does not exist</source>
        <translation>پایگاه دانش '%1' وجود ندارد</translation>
    </message>
    <message>
        <source>The knowledge base &apos;%1&apos; cannot be read</source>
        <translation>پایگاه دانش '%1' خوانده نمی‌شود</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a knowledge base</source>
        <translation>'%1' پایگاه دانش نیست</translation>
    </message>
    <message>
        <source>The knowledge base on the server is open read-only: the role this program signed in as may only read it; nothing was changed</source>
        <translation>پایگاه دانش روی سرور فقط‌خواندنی باز است: نقشی که برنامه با آن وارد شده تنها اجازه خواندن دارد؛ چیزی تغییر نکرد</translation>
    </message>
    <message>
        <source>The knowledge base &apos;%1&apos; is open read-only (the file or its folder cannot be written); nothing was changed</source>
        <translation>پایگاه دانش '%1' فقط‌خواندنی باز است (در فایل یا پوشه آن نمی‌توان نوشت)؛ چیزی تغییر نکرد</translation>
    </message>
    <message>
        <source>The knowledge base on the server is of a newer version (%1) than this program&apos;s (%2)</source>
        <translation>پایگاه دانش روی سرور از نسخه‌ای تازه‌تر (%1) از نسخه این برنامه (%2) است</translation>
    </message>
    <message>
        <source>The server database holds a knowledge base already</source>
        <translation>پایگاه داده سرور از پیش یک پایگاه دانش دارد</translation>
    </message>
    <message>
        <source>The server cannot be reached: %1</source>
        <translation>سرور در دسترس نیست: %1</translation>
    </message>
    <message>
        <source>The connection to the server was lost during the write</source>
        <translation>پیوند با سرور هنگام نوشتن از دست رفت</translation>
    </message>
</context>
<context>
    <name>Tool</name>
    <message>
        <source>usage: qakb-admin COMMAND [--dir DIR]
  init [--sample]                 create a new knowledge base (with sample content)
  user add NAME [--password-stdin]
  user passwd NAME [--password-stdin]
  user remove NAME [--force]      --force: even the last account
  user list [--json]
  search EXPR [--in question|answer|both] [--branch SUBID] [--count] [--json]
  export [-o FILE] [--with-accounts]   the knowledge base as JSON Lines
  import FILE [--with-accounts]   into a knowledge base without branches and questions
  document KEY -o FILE            the question document of question KEY as RTF (-o -: to standard output)
  backup [-o FILE]                a copy of the knowledge base (default: in Database/Backups)
  restore FILE                    put a copy back, keeping one of the current knowledge base
  check [--repair] [--json]       look the knowledge base over; --repair mends what can be mended
  migrate --to SERVER             copy the knowledge base into an empty PostgreSQL database
  recover [N]                     on a server: list the deletes kept, or bring back delete N
  publish --from SERVER|DIR --to DIR [--with-accounts]   the readers&apos; knowledge base (Database/, Files/)
  where                           the folder of the knowledge base the tool opens
  --version, -V [--json]          the version, and the knowledge base the tool opens
  --help, -h                      this text; COMMAND --help: the command&apos;s own
DIR is the folder that holds Database/ and Files/. Without --dir: beside the program when
Database/ is there, else $QAKB_DIR, else your own ~/.local/share/qakb, else one installed
for every user (/usr/share/qakb, read-only). init without --dir makes ~/.local/share/qakb
(beside the program when it is not installed). --json: one JSON document on standard output.
Exit status: 0 done, 1 failed, 2 bad arguments.
</source>
        <translation>کاربرد: qakb-admin COMMAND [--dir DIR]
  init [--sample]                 ساختن پایگاه دانش تازه (با نمونه پرسش و پاسخ)
  user add NAME [--password-stdin]
  user passwd NAME [--password-stdin]
  user remove NAME [--force]      --force: حتی آخرین حساب
  user list [--json]
  search EXPR [--in question|answer|both] [--branch SUBID] [--count] [--json]
  export [-o FILE] [--with-accounts]   پایگاه دانش به صورت JSON Lines
  import FILE [--with-accounts]   به درون پایگاه دانشی بی شاخه و پرسش
  document KEY -o FILE            سند پرسش KEY به صورت RTF (-o -: در خروجی استاندارد)
  backup [-o FILE]                نسخه‌ای از پایگاه دانش (پیش‌فرض: در Database/Backups)
  restore FILE                    برگرداندن یک نسخه، با نگه داشتن نسخه‌ای از پایگاه دانش کنونی
  check [--repair] [--json]       وارسی پایگاه دانش؛ --repair آنچه را درست‌شدنی است درست می‌کند
  migrate --to SERVER             رونوشت پایگاه دانش در یک پایگاه داده خالی PostgreSQL
  recover [N]                     روی سرور: فهرست حذف‌های نگه‌داشته، یا برگرداندن حذف N
  publish --from SERVER|DIR --to DIR [--with-accounts]   پایگاه دانش خوانندگان (Database/، Files/)
  where                           پوشه پایگاه دانشی که ابزار باز می‌کند
  --version, -V [--json]          نسخه، و پایگاه دانشی که ابزار باز می‌کند
  --help, -h                      همین متن؛ COMMAND --help: راهنمای خود فرمان
DIR پوشه‌ای است که Database/ و Files/ را دارد. بدون --dir: کنار برنامه اگر Database/ آنجا
باشد، وگرنه $QAKB_DIR، وگرنه پوشه خود شما ~/.local/share/qakb، وگرنه پایگاه دانشی که برای
همه کاربران نصب شده است (/usr/share/qakb، فقط خواندنی). init بدون --dir پوشه ~/.local/share/qakb
را می‌سازد (کنار برنامه اگر نصب نشده باشد). --json: یک سند JSON در خروجی استاندارد.
وضعیت پایان: 0 انجام شد، 1 ناموفق، 2 آرگومان نادرست.
</translation>
    </message>
    <message>
        <source>Password: </source>
        <translation>رمز عبور: </translation>
    </message>
    <message>
        <source>Repeat password: </source>
        <translation>تکرار رمز عبور: </translation>
    </message>
    <message>
        <source>the password must be given twice, on two lines (or once with --password-stdin)</source>
        <translation>رمز عبور باید دو بار، در دو سطر، داده شود (یا یک بار با --password-stdin)</translation>
    </message>
    <message>
        <source>the two passwords differ</source>
        <translation>دو رمز عبور یکی نیستند</translation>
    </message>
    <message>
        <source>the user %1 exists already</source>
        <translation>کاربر %1 از پیش هست</translation>
    </message>
    <message>
        <source>no user %1</source>
        <translation>کاربری به نام %1 نیست</translation>
    </message>
    <message>
        <source>the password is empty</source>
        <translation>رمز عبور خالی است</translation>
    </message>
    <message>
        <source>added %1</source>
        <translation>%1 افزوده شد</translation>
    </message>
    <message>
        <source>changed the password of %1</source>
        <translation>رمز عبور %1 تغییر کرد</translation>
    </message>
    <message>
        <source>%1 is the last account: without it no one can sign in to edit (--force removes it all the same)</source>
        <translation>%1 آخرین حساب است: بدون آن کسی نمی‌تواند برای ویرایش وارد شود (--force با این همه آن را حذف می‌کند)</translation>
    </message>
    <message>
        <source>removed %1</source>
        <translation>%1 حذف شد</translation>
    </message>
    <message>
        <source>The disk is full and the change was not saved. Free some space on the disk and try again.</source>
        <translation>دیسک پر است و تغییر ذخیره نشد. جایی روی دیسک خالی کنید و دوباره امتحان کنید.</translation>
    </message>
    <message>
        <source>The knowledge base is read-only and cannot be changed. To edit it, open it in a folder that can be written.</source>
        <translation>پایگاه دانش فقط‌خواندنی است و تغییر در آن ممکن نیست. برای ویرایش، آن را در پوشه‌ای که اجازه نوشتن دارد باز کنید.</translation>
    </message>
    <message>
        <source>Another program is writing to the knowledge base and the change was not saved. Try again in a moment.</source>
        <translation>برنامه دیگری در حال نوشتن در پایگاه دانش است و تغییر ذخیره نشد. کمی بعد دوباره امتحان کنید.</translation>
    </message>
    <message>
        <source>--dir needs a folder</source>
        <translation>--dir به نام یک پوشه نیاز دارد</translation>
    </message>
    <message>
        <source>Password for the server: </source>
        <translation>رمز عبور کارگزار: </translation>
    </message>
    <message>
        <source>copying the knowledge base</source>
        <translation>رونوشت پایگاه دانش</translation>
    </message>
    <message>
        <source>the folder given</source>
        <translation>پوشه‌ای که به برنامه داده شد</translation>
    </message>
    <message>
        <source>beside the program</source>
        <translation>کنار برنامه</translation>
    </message>
    <message>
        <source>named by QAKB_DIR</source>
        <translation>پوشه‌ای که QAKB_DIR نام می‌برد</translation>
    </message>
    <message>
        <source>your own data folder</source>
        <translation>پوشه داده‌های شما</translation>
    </message>
    <message>
        <source>installed for every user, read-only</source>
        <translation>نصب‌شده برای همه کاربران، فقط خواندنی</translation>
    </message>
    <message>
        <source>knowledge base: %1 (%2)</source>
        <translation>پایگاه دانش: %1 (%2)</translation>
    </message>
    <message>
        <source>knowledge base: none found; &quot;qakb-admin init&quot; makes one in %1</source>
        <translation>پایگاه دانش: پیدا نشد؛ «qakb-admin init» یکی در %1 می‌سازد</translation>
    </message>
    <message>
        <source>there is no knowledge base in %1 (&quot;qakb-admin init&quot; makes one there)</source>
        <translation>در %1 پایگاه دانشی نیست («qakb-admin init» یکی آنجا می‌سازد)</translation>
    </message>
    <message>
        <source>user needs add, passwd, remove or list</source>
        <translation>user یکی از add، passwd، remove یا list را می‌خواهد</translation>
    </message>
    <message>
        <source>unknown command user %1</source>
        <translation>فرمان ناشناخته user %1</translation>
    </message>
    <message>
        <source>--force goes only with user remove</source>
        <translation>--force تنها با user remove می‌آید</translation>
    </message>
    <message>
        <source>--json goes only with user list</source>
        <translation>--json تنها با user list می‌آید</translation>
    </message>
    <message>
        <source>user %1 reads no password</source>
        <translation>user %1 رمز عبوری نمی‌خواند</translation>
    </message>
    <message>
        <source>user list takes no name</source>
        <translation>user list نامی نمی‌گیرد</translation>
    </message>
    <message>
        <source>user %1 takes one name</source>
        <translation>user %1 یک نام می‌گیرد</translation>
    </message>
    <message>
        <source>the user name is empty</source>
        <translation>نام کاربر خالی است</translation>
    </message>
    <message>
        <source>the knowledge base %1 is read-only (the file or its folder cannot be written); nothing was changed</source>
        <translation>پایگاه دانش %1 فقط‌خواندنی است (در فایل یا پوشه آن نمی‌توان نوشت)؛ چیزی تغییر نکرد</translation>
    </message>
    <message>
        <source>usage: qakb-admin init [--sample] [--dir DIR]
  makes a new knowledge base (Database/, Files/, qakb.ini) in DIR; --sample adds a
  small sample knowledge base. Without --dir: where a new one belongs (qakb-admin --help).
</source>
        <translation>کاربرد: qakb-admin init [--sample] [--dir DIR]
  پایگاه دانش تازه‌ای (Database/، Files/، qakb.ini) در DIR می‌سازد؛ --sample چند پرسش و
  پاسخ نمونه می‌افزاید. بدون --dir: جایی که پایگاه دانش تازه باید باشد (qakb-admin --help).
</translation>
    </message>
    <message>
        <source>usage: qakb-admin where [--dir DIR]
  prints the folder of the knowledge base the tool opens; exit 1 when there is none.
</source>
        <translation>کاربرد: qakb-admin where [--dir DIR]
  پوشه پایگاه دانشی را که ابزار باز می‌کند می‌نویسد؛ اگر نباشد با وضعیت 1 پایان می‌یابد.
</translation>
    </message>
    <message>
        <source>unknown command %1</source>
        <translation>فرمان ناشناخته %1</translation>
    </message>
    <message>
        <source>--json goes with --version, search, user list and check</source>
        <translation>--json با --version، search، user list و check می‌آید</translation>
    </message>
    <message>
        <source>init takes only --sample</source>
        <translation>init تنها --sample را می‌گیرد</translation>
    </message>
    <message>
        <source>created %1 with sample content</source>
        <translation>%1 با نمونه پرسش و پاسخ ساخته شد</translation>
    </message>
    <message>
        <source>created %1</source>
        <translation>%1 ساخته شد</translation>
    </message>
    <message>
        <source>where takes no arguments</source>
        <translation>where آرگومانی نمی‌گیرد</translation>
    </message>
    <message>
        <source>usage: qakb-admin backup [-o FILE] [--dir DIR]
       qakb-admin restore FILE [--dir DIR]
</source>
        <translation>کاربرد: qakb-admin backup [-o FILE] [--dir DIR]
       qakb-admin restore FILE [--dir DIR]
</translation>
    </message>
    <message>
        <source>unexpected argument %1</source>
        <translation>آرگومان ناخواسته %1</translation>
    </message>
    <message>
        <source>restore needs the file of a copy</source>
        <translation>restore به فایل یک نسخه نیاز دارد</translation>
    </message>
    <message>
        <source>The file &apos;%1&apos; is not a knowledge base of questions and answers, or it is damaged; nothing was changed: %2</source>
        <translation>پرونده &apos;%1&apos; بانک اطلاعات پرسش و پاسخ نیست یا آسیب دیده است و چیزی تغییر نکرد: %2</translation>
    </message>
    <message>
        <source>usage: qakb-admin check [--repair] [--json] [--dir DIR]
  every problem one line with its key; exit 0 when none is left, 1 otherwise
  --repair mends what can be mended, keeping a copy in Database/Backups first
  --json: {&quot;file&quot;, &quot;repaired&quot;, &quot;problems&quot;: [{&quot;key&quot;, &quot;problem&quot;}, ...], &quot;notes&quot;: [...]}
</source>
        <translation>کاربرد: qakb-admin check [--repair] [--json] [--dir DIR]
  هر مشکل یک سطر با کلید آن؛ وضعیت پایان 0 اگر مشکلی نماند، وگرنه 1
  --repair آنچه را درست‌شدنی است درست می‌کند و پیش از آن نسخه‌ای در Database/Backups نگه می‌دارد
  --json: {&quot;file&quot;, &quot;repaired&quot;, &quot;problems&quot;: [{&quot;key&quot;, &quot;problem&quot;}, ...], &quot;notes&quot;: [...]}
</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>گزینه ناشناخته %1</translation>
    </message>
    <message>
        <source>usage: qakb-admin document KEY -o FILE [--dir DIR]
  writes the question document of the question KEY (its key in Main) as RTF;
  -o - writes it to standard output.
</source>
        <translation>کاربرد: qakb-admin document KEY -o FILE [--dir DIR]
  سند پرسش با کلید KEY (کلید آن در Main) را به صورت RTF می‌نویسد؛
  -o - آن را در خروجی استاندارد می‌نویسد.
</translation>
    </message>
    <message>
        <source>more than one key</source>
        <translation>بیش از یک کلید</translation>
    </message>
    <message>
        <source>the question key is missing</source>
        <translation>کلید پرسش نیامده است</translation>
    </message>
    <message>
        <source>the output file is missing (-o FILE)</source>
        <translation>فایل خروجی نیامده است (-o FILE)</translation>
    </message>
    <message>
        <source>the key %1 is not a number</source>
        <translation>کلید %1 عدد نیست</translation>
    </message>
    <message>
        <source>no question %1</source>
        <translation>پرسشی با کلید %1 نیست</translation>
    </message>
    <message>
        <source>cannot write to standard output</source>
        <translation>در خروجی استاندارد نمی‌توان نوشت</translation>
    </message>
    <message>
        <source>cannot write %1</source>
        <translation>%1 نوشته نشد</translation>
    </message>
    <message>
        <source>wrote %1</source>
        <translation>%1 نوشته شد</translation>
    </message>
    <message>
        <source>usage: qakb-admin export [-o FILE] [--with-accounts] [--dir DIR]
</source>
        <translation>کاربرد: qakb-admin export [-o FILE] [--with-accounts] [--dir DIR]
</translation>
    </message>
    <message>
        <source>usage: qakb-admin import FILE [--with-accounts] [--dir DIR]
</source>
        <translation>کاربرد: qakb-admin import FILE [--with-accounts] [--dir DIR]
</translation>
    </message>
    <message>
        <source>import needs a file</source>
        <translation>import به یک فایل نیاز دارد</translation>
    </message>
    <message>
        <source>usage: qakb-admin search EXPR [--in question|answer|both] [--branch SUBID] [--exact] [--context N]
                         [--count] [--json] [--dir DIR]
  prints the number of hits, then one line per hit: key, branch, subject path, list title,
  separated by tabs. EXPR uses + (and), - or ـ (and not) and × or * (or); put -- before
  an EXPR that starts with --. Letters and marks are folded (ي finds ی, نَماز finds نماز)
  unless --exact is given. --context N: after each hit line, a tab and the first match in the
  answer with N characters on each side, the match between « and » (empty: none).
  --json: {&quot;count&quot;: N, &quot;hits&quot;: [{&quot;key&quot;, &quot;branch&quot;, &quot;path&quot;, &quot;title&quot;[, &quot;context&quot;]}, ...]}.
</source>
        <translation>کاربرد: qakb-admin search EXPR [--in question|answer|both] [--branch SUBID] [--exact] [--context N]
                         [--count] [--json] [--dir DIR]
  شمار یافته‌ها را می‌نویسد، سپس برای هر یافته یک سطر: کلید، شاخه، مسیر موضوع، عنوان فهرست،
  جداشده با tab. در EXPR: + (و)، - یا ـ (و نه) و × یا * (یا)؛ پیش از EXPR ای که با --
  آغاز می‌شود -- بگذارید. حرف‌ها و اعراب یکسان گرفته می‌شوند (ي ی را می‌یابد، نَماز نماز را)
  مگر با --exact. --context N: پس از هر سطر یافته، یک tab و نخستین جای یافته در پاسخ
  با N نویسه در هر سو، یافته میان « و » (خالی: هیچ).
  --json: {&quot;count&quot;: N, &quot;hits&quot;: [{&quot;key&quot;, &quot;branch&quot;, &quot;path&quot;, &quot;title&quot;[, &quot;context&quot;]}, ...]}.
</translation>
    </message>
    <message>
        <source>--in takes question, answer or both</source>
        <translation>--in یکی از question، answer یا both را می‌گیرد</translation>
    </message>
    <message>
        <source>--branch takes a branch number</source>
        <translation>--branch شماره یک شاخه را می‌گیرد</translation>
    </message>
    <message>
        <source>--context takes a number of characters</source>
        <translation>--context شمار نویسه‌ها را می‌گیرد</translation>
    </message>
    <message>
        <source>more than one search text</source>
        <translation>بیش از یک عبارت جستجو</translation>
    </message>
    <message>
        <source>the search text is missing</source>
        <translation>عبارت جستجو نیامده است</translation>
    </message>
    <message>
        <source>no branch %1</source>
        <translation>شاخه‌ای با شماره %1 نیست</translation>
    </message>
    <message>
        <source>usage: qakb-admin migrate --to SERVER [--dir DIR]
       qakb-admin publish --from SERVER|DIR --to DIR [--with-accounts] [--dir DIR]
publish writes no accounts unless --with-accounts (a copy for editors, readable by its owner only).
SERVER is a libpq connection string (&quot;host=... dbname=...&quot;) or service=NAME; passwords come
from libpq&apos;s password file (~/.pgpass) or are asked for.
</source>
        <translation>کاربرد: qakb-admin migrate --to SERVER [--dir DIR]
       qakb-admin publish --from SERVER|DIR --to DIR [--with-accounts] [--dir DIR]
publish حساب‌ها را نمی‌نویسد مگر با --with-accounts (نسخه‌ای برای ویراستاران که تنها دارنده‌اش می‌خواند).
SERVER رشته اتصال libpq است (&quot;host=... dbname=...&quot;) یا service=NAME؛ رمزهای عبور از فایل
رمز libpq (~/.pgpass) می‌آیند یا پرسیده می‌شوند.
</translation>
    </message>
    <message>
        <source>migrate needs --to SERVER</source>
        <translation>migrate به --to SERVER نیاز دارد</translation>
    </message>
    <message>
        <source>publish needs --from and --to</source>
        <translation>publish به --from و --to نیاز دارد</translation>
    </message>
    <message>
        <source>the knowledge base is on a server: back it up with pg_dump, or as a SQLite copy with qakb-admin publish --from SERVER --to DIR</source>
        <translation>پایگاه دانش روی کارگزار است: از آن با pg_dump نسخه پشتیبان بگیرید، یا نسخه‌ای SQLite با qakb-admin publish --from SERVER --to DIR</translation>
    </message>
    <message>
        <source>the knowledge base is read-only, so its Backups folder is too; give a file elsewhere with -o FILE</source>
        <translation>پایگاه دانش فقط‌خواندنی است و پوشه Backups آن هم؛ با -o FILE فایلی در جای دیگر بدهید</translation>
    </message>
    <message>
        <source>the knowledge base is on a server: restore it with the server&apos;s tools (pg_restore), or migrate a restored SQLite knowledge base to it</source>
        <translation>پایگاه دانش روی کارگزار است: آن را با ابزارهای کارگزار (pg_restore) برگردانید، یا پایگاه دانش SQLite برگردانده‌شده را با migrate به آن ببرید</translation>
    </message>
    <message>
        <source>%1 is the knowledge base itself</source>
        <translation>%1 خود پایگاه دانش است</translation>
    </message>
    <message>
        <source>the knowledge base %1 is read-only; nothing was restored</source>
        <translation>پایگاه دانش %1 فقط‌خواندنی است؛ چیزی برگردانده نشد</translation>
    </message>
    <message>
        <source>restoring</source>
        <translation>برگرداندن</translation>
    </message>
    <message>
        <source>restored %1; the knowledge base as it was before is kept in %2</source>
        <translation>%1 برگردانده شد؛ پایگاه دانش آن‌گونه که پیش‌تر بود در %2 نگه داشته شده است</translation>
    </message>
    <message>
        <source>the word index was not looked at: the knowledge base is read-only</source>
        <translation>فهرست واژه‌ها وارسی نشد: پایگاه دانش فقط‌خواندنی است</translation>
    </message>
    <message>
        <source>made the schema anew around the rows: the program&apos;s own tables, indexes, views and triggers, and nothing else</source>
        <translation>ساختار پایگاه دانش پیرامون ردیف‌ها از نو ساخته شد: جدول‌ها، نمایه‌ها، نماها و triggerهای خود برنامه و نه چیز دیگر</translation>
    </message>
    <message>
        <source>the schema cannot be made anew while rows are as above (%1)</source>
        <translation>تا ردیف‌ها چنین‌اند که در بالا آمد، ساختار پایگاه دانش را نمی‌توان از نو ساخت (%1)</translation>
    </message>
    <message>
        <source>mended %1 text(s): bytes that are not UTF-8 became U+FFFD, NUL characters were left out</source>
        <translation>%1 متن درست شد: بایت‌هایی که UTF-8 نیستند U+FFFD شدند و نویسه‌های NUL کنار گذاشته شدند</translation>
    </message>
    <message>
        <source>rebuilt the word index from the texts</source>
        <translation>فهرست واژه‌ها از روی متن‌ها از نو ساخته شد</translation>
    </message>
    <message>
        <source>no problems found in %1</source>
        <translation>در %1 مشکلی پیدا نشد</translation>
    </message>
    <message>
        <source>the knowledge base %1 is read-only; nothing was mended</source>
        <translation>پایگاه دانش %1 فقط‌خواندنی است؛ چیزی درست نشد</translation>
    </message>
    <message>
        <source>the knowledge base as it was is kept in %1</source>
        <translation>پایگاه دانش آن‌گونه که بود در %1 نگه داشته شده است</translation>
    </message>
    <message>
        <source>no problems left</source>
        <translation>مشکلی نماند</translation>
    </message>
    <message>
        <source>%1 problem(s) left</source>
        <translation>%1 مشکل ماند</translation>
    </message>
    <message>
        <source>%1 problem(s); qakb-admin check --repair mends what can be mended</source>
        <translation>%1 مشکل؛ qakb-admin check --repair آنچه را درست‌شدنی است درست می‌کند</translation>
    </message>
    <message>
        <source>a key in double quotes is missing</source>
        <translation>کلیدی در نشانه‌های نقل قول دوتایی نیامده است</translation>
    </message>
    <message>
        <source>the key &quot;%1&quot; is given twice</source>
        <translation>کلید &quot;%1&quot; دو بار آمده است</translation>
    </message>
    <message>
        <source>more text follows the record</source>
        <translation>پس از رکورد متن دیگری آمده است</translation>
    </message>
    <message>
        <source>not a valid record: %1</source>
        <translation>رکورد درستی نیست: %1</translation>
    </message>
    <message>
        <source>&apos;%1&apos; expected</source>
        <translation>&apos;%1&apos; باید بیاید</translation>
    </message>
    <message>
        <source>the record ends early</source>
        <translation>رکورد زود پایان می‌یابد</translation>
    </message>
    <message>
        <source>a \u escape needs four hexadecimal digits</source>
        <translation>گریز \u چهار رقم شانزده‌شانزدهی می‌خواهد</translation>
    </message>
    <message>
        <source>a text is not closed</source>
        <translation>متنی بسته نشده است</translation>
    </message>
    <message>
        <source>a control character inside a text must be escaped</source>
        <translation>نویسه کنترلی درون متن باید گریز داده شود</translation>
    </message>
    <message>
        <source>a text holds the character \u0000</source>
        <translation>متنی نویسه \u0000 دارد</translation>
    </message>
    <message>
        <source>a lone surrogate \u%1</source>
        <translation>یک surrogate تنها \u%1</translation>
    </message>
    <message>
        <source>an unknown escape in a text</source>
        <translation>گریز ناشناخته در یک متن</translation>
    </message>
    <message>
        <source>a text is not valid UTF-8</source>
        <translation>متنی UTF-8 درست نیست</translation>
    </message>
    <message>
        <source>a number is malformed</source>
        <translation>عددی نادرست نوشته شده است</translation>
    </message>
    <message>
        <source>column %1: the number %2 is out of range</source>
        <translation>ستون %1: عدد %2 بیرون از بازه است</translation>
    </message>
    <message>
        <source>column %1 holds neither text, number nor null</source>
        <translation>ستون %1 نه متن دارد، نه عدد و نه null</translation>
    </message>
    <message>
        <source>column %1 needs a whole number</source>
        <translation>ستون %1 عدد درست می‌خواهد</translation>
    </message>
    <message>
        <source>column %1 needs text</source>
        <translation>ستون %1 متن می‌خواهد</translation>
    </message>
    <message>
        <source>column %1 needs base64 text</source>
        <translation>ستون %1 متن base64 می‌خواهد</translation>
    </message>
    <message>
        <source>column %1 is not valid base64</source>
        <translation>ستون %1 base64 درست نیست</translation>
    </message>
    <message>
        <source>the parent %1 of branch %2 does not exist</source>
        <translation>شاخه پدر %1 برای شاخه %2 نیست</translation>
    </message>
    <message>
        <source>branch %1 is below itself: the branches&apos; parents form a cycle</source>
        <translation>شاخه %1 زیر خودش است: پدران شاخه‌ها چرخه می‌سازند</translation>
    </message>
    <message>
        <source>the question&apos;s branch %1 does not exist</source>
        <translation>شاخه %1 که پرسش در آن است نیست</translation>
    </message>
    <message>
        <source>the knowledge base holds what an import refuses, so no export was written (qakb-admin check lists every problem): %1</source>
        <translation>پایگاه دانش چیزی دارد که import نمی‌پذیرد، پس خروجی‌ای نوشته نشد (qakb-admin check همه مشکل‌ها را برمی‌شمارد): %1</translation>
    </message>
    <message>
        <source>bytes that are not UTF-8 (written as U+FFFD)</source>
        <translation>بایت‌هایی که UTF-8 نیستند (به صورت U+FFFD نوشته شدند)</translation>
    </message>
    <message>
        <source>the character NUL (left out)</source>
        <translation>نویسه NUL (کنار گذاشته شد)</translation>
    </message>
    <message>
        <source>%1 %2: %3 holds %4</source>
        <translation>%1 %2: %3 دارای %4 است</translation>
    </message>
    <message>
        <source> and </source>
        <translation> و </translation>
    </message>
    <message>
        <source>%1 text(s) were mended in the export as above; qakb-admin check --repair mends the knowledge base</source>
        <translation>%1 متن در خروجی، چنان‌که در بالا آمد، درست شد؛ qakb-admin check --repair خود پایگاه دانش را درست می‌کند</translation>
    </message>
    <message>
        <source>importing %1</source>
        <translation>وارد کردن %1</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>%1 خوانده نشد: %2</translation>
    </message>
    <message>
        <source>the knowledge base %1 is read-only; nothing was imported</source>
        <translation>پایگاه دانش %1 فقط‌خواندنی است؛ چیزی وارد نشد</translation>
    </message>
    <message>
        <source>the knowledge base already holds branches or questions; import needs an empty one</source>
        <translation>پایگاه دانش از پیش شاخه یا پرسش دارد؛ import پایگاه دانش خالی می‌خواهد</translation>
    </message>
    <message>
        <source>the first line holds &quot;%1&quot;, which the format does not define</source>
        <translation>سطر نخست &quot;%1&quot; دارد که قالب آن را تعریف نمی‌کند</translation>
    </message>
    <message>
        <source>not a knowledge base export: the first line names no format &quot;qakb&quot;</source>
        <translation>خروجی پایگاه دانش نیست: سطر نخست قالب &quot;qakb&quot; را نام نمی‌برد</translation>
    </message>
    <message>
        <source>export format version %1 is not known</source>
        <translation>نسخه %1 قالب خروجی شناخته نیست</translation>
    </message>
    <message>
        <source>unknown table &quot;%1&quot;</source>
        <translation>جدول ناشناخته &quot;%1&quot;</translation>
    </message>
    <message>
        <source>unknown column &quot;%1&quot; of %2</source>
        <translation>ستون ناشناخته &quot;%1&quot; در %2</translation>
    </message>
    <message>
        <source>column %1 is missing</source>
        <translation>ستون %1 نیامده است</translation>
    </message>
    <message>
        <source>column %1 needs a number of 1 or more</source>
        <translation>ستون %1 عدد 1 یا بیشتر می‌خواهد</translation>
    </message>
    <message>
        <source>a second picture record; a knowledge base has exactly one</source>
        <translation>رکورد دوم تصویرها؛ پایگاه دانش درست یکی دارد</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a colour text</source>
        <translation>&quot;%1&quot; متن رنگ نیست</translation>
    </message>
    <message>
        <source>the branch %1 is given twice</source>
        <translation>شاخه %1 دو بار آمده است</translation>
    </message>
    <message>
        <source>the question names no branch (P)</source>
        <translation>پرسش شاخه‌ای را نام نمی‌برد (P)</translation>
    </message>
    <message>
        <source>the list title Q2 is longer than %1 characters</source>
        <translation>عنوان فهرست Q2 بلندتر از %1 نویسه است</translation>
    </message>
    <message>
        <source>the knowledge base has %1 account(s) already; accounts are imported only into one without any (or import without --with-accounts)</source>
        <translation>پایگاه دانش از پیش %1 حساب دارد؛ حساب‌ها تنها به پایگاه دانشی بی حساب وارد می‌شوند (یا بدون --with-accounts وارد کنید)</translation>
    </message>
    <message>
        <source>the account has no user name</source>
        <translation>حساب نام کاربری ندارد</translation>
    </message>
    <message>
        <source>the user name %1 is given twice</source>
        <translation>نام کاربری %1 دو بار آمده است</translation>
    </message>
    <message>
        <source>the file is empty</source>
        <translation>فایل خالی است</translation>
    </message>
    <message>
        <source>building the word index</source>
        <translation>ساختن فهرست واژه‌ها</translation>
    </message>
    <message>
        <source>imported %1 records from %2: %3 branches, %4 questions, %5 accounts</source>
        <translation>%1 رکورد از %2 وارد شد: %3 شاخه، %4 پرسش، %5 حساب</translation>
    </message>
    <message>
        <source>the file holds %1 account(s), not imported; import with --with-accounts to add them</source>
        <translation>فایل %1 حساب دارد که وارد نشدند؛ برای افزودن آن‌ها با --with-accounts وارد کنید</translation>
    </message>
    <message>
        <source>%1: line %2: %3; nothing was imported</source>
        <translation>%1: سطر %2: %3؛ چیزی وارد نشد</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>%1 نوشته نشد: %2</translation>
    </message>
    <message>
        <source>The search text is too long or too complex to search. Please write a shorter one, or one with fewer operators.</source>
        <translation>عبارت جستجو برای جستجو بیش از اندازه بلند یا پیچیده است. لطفاً عبارت کوتاه‌تر یا با عملگرهای کمتری بنویسید.</translation>
    </message>
    <message>
        <source>The knowledge base server cannot be reached and nothing was done. Check that the server and the network are up, and try again in a moment.</source>
        <translation>سرور پایگاه دانش در دسترس نیست و کار انجام نشد. روشن بودن سرور و شبکه را بررسی کنید و کمی بعد دوباره امتحان کنید.</translation>
    </message>
    <message>
        <source>usage: qakb-admin user add NAME [--password-stdin] [--dir DIR]
       qakb-admin user passwd NAME [--password-stdin] [--dir DIR]
       qakb-admin user remove NAME [--force] [--dir DIR]
       qakb-admin user list [--json] [--dir DIR]
  add and passwd read the password twice at a terminal (without echo) or from two
  lines of standard input, once with --password-stdin, never from an argument.
  remove keeps the last account unless --force is given. list: key, a tab, name;
  --json: {&quot;users&quot;: [{&quot;id&quot;: KEY, &quot;name&quot;: NAME}, ...]}. On a server the users are its
  login roles in qakb_editor: list gives their names, --json {&quot;users&quot;: [{&quot;name&quot;: NAME}, ...]}.
</source>
        <translation>کاربرد: qakb-admin user add NAME [--password-stdin] [--dir DIR]
       qakb-admin user passwd NAME [--password-stdin] [--dir DIR]
       qakb-admin user remove NAME [--force] [--dir DIR]
       qakb-admin user list [--json] [--dir DIR]
  add و passwd رمز عبور را دو بار از پایانه (بی نمایش) یا از دو سطر ورودی استاندارد
  می‌خوانند، با --password-stdin یک بار، و هرگز از یک آرگومان.
  remove آخرین حساب را نگه می‌دارد مگر با --force. list: کلید، یک tab، نام؛
  --json: {&quot;users&quot;: [{&quot;id&quot;: KEY, &quot;name&quot;: NAME}, ...]}. روی سرور، کاربران نقش‌های ورود
  در qakb_editor هستند: list نام‌هایشان را می‌دهد، --json {&quot;users&quot;: [{&quot;name&quot;: NAME}, ...]}.
</translation>
    </message>
    <message>
        <source>the qakb.ini of %1 names a server ([Database] Server): its knowledge base is made there with qakb-admin migrate --to SERVER; nothing was created</source>
        <translation>qakb.ini در %1 یک سرور را نام می‌برد ([Database] Server): پایگاه دانش آن با qakb-admin migrate --to SERVER در همان سرور ساخته می‌شود؛ چیزی ساخته نشد</translation>
    </message>
    <message>
        <source>bytes that are not UTF-8</source>
        <translation>بایت‌هایی که UTF-8 نیستند</translation>
    </message>
    <message>
        <source>the character NUL</source>
        <translation>نویسه NUL</translation>
    </message>
    <message>
        <source>%1 holds %2</source>
        <translation>%1 دارای %2 است</translation>
    </message>
    <message>
        <source>version %1 is newer than this program&apos;s (%2)</source>
        <translation>نسخه %1 تازه‌تر از نسخه این برنامه (%2) است</translation>
    </message>
    <message>
        <source>version %1, older than this program&apos;s (%2)</source>
        <translation>نسخه %1، کهنه‌تر از نسخه این برنامه (%2)</translation>
    </message>
    <message>
        <source>usage: qakb-admin recover [N] [--dir DIR]
without N, lists the deletes kept on the server; with N, brings back delete N
</source>
        <translation>کاربرد: qakb-admin recover [N] [--dir DIR]
بدون N، حذف‌های نگه‌داشته روی سرور را برمی‌شمارد؛ با N، حذف شماره N را بازمی‌گرداند
</translation>
    </message>
    <message>
        <source>%1 branch(es), %2 question(s)</source>
        <translation>%1 شاخه، %2 پرسش</translation>
    </message>
    <message>
        <source>no deletes are kept</source>
        <translation>حذفی نگه داشته نشده است</translation>
    </message>
    <message>
        <source>no delete %1 is kept (qakb-admin recover lists them)</source>
        <translation>حذف %1 نگه داشته نشده است (qakb-admin recover آن‌ها را برمی‌شمارد)</translation>
    </message>
    <message>
        <source>the branch %1 exists again; nothing was brought back</source>
        <translation>شاخه %1 دوباره هست؛ چیزی بازگردانده نشد</translation>
    </message>
    <message>
        <source>the question %1 exists again; nothing was brought back</source>
        <translation>پرسش %1 دوباره هست؛ چیزی بازگردانده نشد</translation>
    </message>
    <message>
        <source>branch %1: its parent %2 no longer exists; nothing was brought back</source>
        <translation>شاخه %1: شاخه بالای آن، %2، دیگر نیست؛ چیزی بازگردانده نشد</translation>
    </message>
    <message>
        <source>question %1: its branch %2 no longer exists; nothing was brought back</source>
        <translation>پرسش %1: شاخه آن، %2، دیگر نیست؛ چیزی بازگردانده نشد</translation>
    </message>
    <message>
        <source>brought back %1 branch(es) and %2 question(s)</source>
        <translation>%1 شاخه و %2 پرسش بازگردانده شد</translation>
    </message>
    <message>
        <source>recover brings back deletes on a server; a SQLite knowledge base keeps them in its backups (Database/Backups, qakb-admin restore FILE)</source>
        <translation>recover حذف‌ها را روی سرور بازمی‌گرداند؛ پایگاه دانش SQLite آن‌ها را در نسخه‌های پشتیبانش نگه می‌دارد (Database/Backups، qakb-admin restore FILE)</translation>
    </message>
    <message>
        <source>the deletes are kept for the owner of the knowledge base on the server alone: run recover as that role</source>
        <translation>حذف‌ها تنها برای مالک پایگاه دانش روی سرور نگه داشته می‌شوند: recover را با همان نقش اجرا کنید</translation>
    </message>
    <message>
        <source>its branch %1 does not exist</source>
        <translation>شاخه آن، %1، وجود ندارد</translation>
    </message>
    <message>
        <source>its parent %1 does not exist</source>
        <translation>شاخه بالای آن، %1، وجود ندارد</translation>
    </message>
    <message>
        <source>lies below itself</source>
        <translation>زیر خودش قرار گرفته است</translation>
    </message>
    <message>
        <source>%1 picture records; a knowledge base has exactly one</source>
        <translation>%1 رکورد تصویرها؛ پایگاه دانش درست یکی دارد</translation>
    </message>
    <message>
        <source>the list title Q2 is longer than 500 characters</source>
        <translation>عنوان فهرست Q2 بلندتر از 500 نویسه است</translation>
    </message>
    <message>
        <source>the search texts are out of step with Main</source>
        <translation>متن‌های جستجو با Main هماهنگ نیستند</translation>
    </message>
    <message>
        <source>rights: the roles %1 and %2 or the deletes kept are not as the program makes them (the owner&apos;s next opening makes them)</source>
        <translation>دسترسی‌ها: نقش‌های %1 و %2 یا حذف‌های نگه‌داشته چنان نیستند که برنامه می‌سازد (باز کردن بعدی به دست مالک آن‌ها را می‌سازد)</translation>
    </message>
    <message>
        <source>no problems found on the server</source>
        <translation>روی سرور مشکلی پیدا نشد</translation>
    </message>
    <message>
        <source>wrote the search texts anew where they were out of step</source>
        <translation>متن‌های جستجو هر جا ناهماهنگ بودند از نو نوشته شدند</translation>
    </message>
    <message>
        <source>%1 problem(s) left on the server</source>
        <translation>%1 مشکل روی سرور ماند</translation>
    </message>
    <message>
        <source>%1 problem(s) on the server</source>
        <translation>%1 مشکل روی سرور</translation>
    </message>
    <message>
        <source>cannot create %1</source>
        <translation>%1 ساخته نشد</translation>
    </message>
    <message>
        <source>cannot copy %1 to %2</source>
        <translation>%1 در %2 رونوشت نشد</translation>
    </message>
    <message>
        <source>%1 record %2: %3</source>
        <translation>%1 رکورد %2: %3</translation>
    </message>
    <message>
        <source>copying to the server</source>
        <translation>رونوشت روی سرور</translation>
    </message>
    <message>
        <source>copied %1 to the server; set [Database] Server=%2 in qakb.ini to use it</source>
        <translation>%1 روی سرور رونوشت شد؛ برای به کار بردن آن [Database] Server=%2 را در qakb.ini بگذارید</translation>
    </message>
    <message>
        <source>--to names the knowledge base being published</source>
        <translation>--to همان پایگاه دانشی را نام می‌برد که منتشر می‌شود</translation>
    </message>
    <message>
        <source>publishing</source>
        <translation>انتشار</translation>
    </message>
    <message>
        <source>published %1</source>
        <translation>%1 منتشر شد</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a name for a server sign-in (letters, digits, &quot;_&quot;, &quot;.&quot; and &quot;-&quot;, at most 63, not beginning with a digit)</source>
        <translation>«%1» نامی برای ورود به سرور نیست (حرف‌ها، رقم‌ها، «_»، «.» و «-»، حداکثر 63، نه آغازشده با رقم)</translation>
    </message>
    <message>
        <source>the user %1 exists already (a role of the server)</source>
        <translation>کاربر %1 از پیش هست (نقشی از سرور)</translation>
    </message>
    <message>
        <source>no user %1 (no login role in %2)</source>
        <translation>کاربری به نام %1 نیست (نقش ورودی در %2 نیست)</translation>
    </message>
    <message>
        <source>user remove reads no password</source>
        <translation>user remove رمز عبوری نمی‌خواند</translation>
    </message>
    <message>
        <source>%1 is the last editor: without it no one can sign in to edit (--force removes it all the same)</source>
        <translation>%1 آخرین ویرایشگر است: بدون آن کسی نمی‌تواند برای ویرایش وارد شود (--force با این همه آن را حذف می‌کند)</translation>
    </message>
    <message>
        <source>added %1 (a login role of the server in %2)</source>
        <translation>%1 افزوده شد (نقش ورود سرور در %2)</translation>
    </message>
</context>
<context>
    <name>WordIndexCheck</name>
    <message>
        <source>%1 is out of step with the texts (%2)</source>
        <translation>%1 با متن‌ها هماهنگ نیست (%2)</translation>
    </message>
</context>
</TS>
