#include "base/SystemUtils.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QSysInfo>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include <pwd.h>
#include <unistd.h>

QString GetComputerNameText() {
    return QSysInfo::machineHostName();
}

QString GetUserNameText() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    return qEnvironmentVariable("USER");
}

QString GetUserAtComputer() {
    return GetUserNameText() + QLatin1Char('@') + GetComputerNameText();
}

void InitRandom() {
    static std::once_flag once;
    std::call_once(once, [] { std::srand(static_cast<unsigned>(QDateTime::currentSecsSinceEpoch())); });
}

void RandomBytes(void* buffer, std::size_t length) {
    auto* out = static_cast<unsigned char*>(buffer);
    QRandomGenerator* source = QRandomGenerator::system();
    while (length > 0) {
        const quint32 word = source->generate();
        const std::size_t n = length < sizeof word ? length : sizeof word;
        std::memcpy(out, &word, n);
        out += n;
        length -= n;
    }
}

int RandomInt(int n, bool oneBased) {
    if (oneBased)
        return 1 + RandomInt(n - 1, false);
    std::int32_t v = 0;
    RandomBytes(&v, sizeof v);
    // |INT_MIN| does not fit: clamp it so the result stays within range.
    const std::int64_t magnitude = v == INT32_MIN ? 0x7FFFFFFF : (v < 0 ? -std::int64_t(v) : v);
    // MulDiv: the product in 64 bits, rounded half away from zero.
    const std::int64_t product = magnitude * n;
    const std::int64_t divisor = 0x7FFFFFFF;
    const std::int64_t half = divisor / 2;
    const std::int64_t q = product >= 0 ? (product + half) / divisor : (product - half) / divisor;
    return static_cast<int>(q);
}
