// libFuzzer entry point for the CSV question reader: any bytes must decode and
// read without a crash, every question must have its 15 values, and no value
// may grow past the reader's bound.
#include "formats/CsvReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    tobrin::csv::CsvReader reader(tobrin::csv::decode(bytes));
    QStringList values;
    qsizetype last = -1;
    while (reader.nextQuestion(values)) {
        if (values.size() != tobrin::csv::kValuesPerQuestion)
            std::abort();
        for (const QString& v : values)
            if (v.size() > tobrin::csv::kMaxValueChars)
                std::abort();
        // Every question moves the reader on.
        if (reader.position() <= last && !reader.lastQuestionWasShort())
            std::abort();
        last = reader.position();
    }
    return 0;
}
