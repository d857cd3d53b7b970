// The time one password check takes: deriving the salted hash of a typed password with the
// stored iteration count, as every sign-in and every password change does once.
//   bench_passwordhash [ITERATIONS]   prints "name: value" lines
#include "core/passworddigest.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {
double processorMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int iterations = argc > 1 ? QByteArray(argv[1]).toInt() : PasswordHash::kIterations;
    if (iterations < 1) {
        fprintf(stderr, "usage: bench_passwordhash [ITERATIONS]\n");
        return 2;
    }
    const QString stored = PasswordHash::make(QStringLiteral("رمز عبور"), QByteArray(16, 's'), iterations);
    // Best of several runs: the processor time is what the check costs; the clock time also
    // shows what other work on the machine adds.
    double bestCpu = 1e300, bestWall = 1e300;
    for (int run = 0; run < 9; ++run) {
        QElapsedTimer wall;
        wall.start();
        const double cpu = processorMs();
        if (!PasswordHash::verify(QStringLiteral("رمز عبور"), stored))
            return 1;
        bestCpu = std::min(bestCpu, processorMs() - cpu);
        bestWall = std::min(bestWall, double(wall.nsecsElapsed()) / 1e6);
    }
    printf("password check iterations: %d\n", iterations);
    printf("password check processor ms: %.1f\n", bestCpu);
    printf("password check clock ms: %.1f\n", bestWall);
    return 0;
}
