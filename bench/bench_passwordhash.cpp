// The time one password check takes: the sign-in and the password change each check a typed
// password against the stored hash once. Argon2id is what the program stores; PBKDF2 is what it
// stored before (still checked until its account's next sign-in renews it).
//   bench_passwordhash   prints "name: value" lines
#include "core/passworddigest.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sodium.h>

namespace {
double processorMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Best of several runs: the processor time is what the check costs; the clock time also shows
// what other work on the machine adds.
bool measure(const char *name, const QString &password, const QString &stored)
{
    double bestCpu = 1e300, bestWall = 1e300;
    for (int run = 0; run < 9; ++run) {
        QElapsedTimer wall;
        wall.start();
        const double cpu = processorMs();
        if (!PasswordHash::verify(password, stored))
            return false;
        bestCpu = std::min(bestCpu, processorMs() - cpu);
        bestWall = std::min(bestWall, double(wall.nsecsElapsed()) / 1e6);
    }
    printf("%s_check_processor_ms: %.1f\n", name, bestCpu);
    printf("%s_check_clock_ms: %.1f\n", name, bestWall);
    return true;
}
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString password = QStringLiteral("رمز عبور");
    printf("argon2id_passes: %llu\n", PasswordHash::kPasses);
    printf("argon2id_memory_kib: %llu\n", PasswordHash::kMemoryKiB);
    if (!measure("argon2id", password, PasswordHash::make(password)))
        return 1;
    // A stored record at the highest cost still accepted: what a tampered record can make a check cost.
    char highest[crypto_pwhash_STRBYTES];
    const QByteArray utf8 = password.toUtf8();
    if (sodium_init() < 0
        || crypto_pwhash_str_alg(highest, utf8.constData(), quint64(utf8.size()),
                                 PasswordHash::kMaxWork / PasswordHash::kMemoryKiB,
                                 size_t(PasswordHash::kMemoryKiB * 1024), crypto_pwhash_ALG_ARGON2ID13)
            != 0
        || !measure("argon2id_highest_accepted", password, QString::fromLatin1(highest)))
        return 1;
    printf("pbkdf2_iterations: %d\n", PasswordHash::kIterations);
    if (!measure("pbkdf2", password, PasswordHash::makePbkdf2(password, QByteArray(16, 's'))))
        return 1;
    if (!measure("pbkdf2_highest_accepted", password,
                 PasswordHash::makePbkdf2(password, QByteArray(16, 's'), PasswordHash::kMaxIterations)))
        return 1;
    return 0;
}
