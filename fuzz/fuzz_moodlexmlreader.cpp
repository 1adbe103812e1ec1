// libFuzzer entry point for the Moodle XML question reader: any bytes must read
// without a crash, and every question given must be one a bank can hold.
#include "FuzzItems.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    tobrin::fuzz::checkItems(tobrin::interchange::readMoodleXml(bytes));
    return 0;
}
