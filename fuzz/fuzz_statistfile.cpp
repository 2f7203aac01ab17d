// Fuzz target for the statistics file. For any file contents:
//  - the reader delivers exactly size / 50 rows, each the 50 bytes at its place in the file (it
//    never reads past a record or shifts one), and raises "Stream read error" exactly when a
//    partial record is left at the end;
//  - every field of every row reads as text without crashing, at most as many characters as the
//    field holds bytes, and storing that text again reads back as a prefix cut at a character;
//  - an append after it starts on the last record boundary: the whole records stay, a torn tail
//    is replaced, and the new record follows.
#include "fuzz_support.h"
#include "gemino_error.h"
#include "statist_file.h"
#include "statist_rec.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr size_t RecSize = sizeof(TStatistRec);

struct TFieldInfo
{
    TStatistField Field;
    int Capacity;
};
constexpr TFieldInfo Fields[] = {{TStatistField::Name, 20},
                                 {TStatistField::Date, 10},
                                 {TStatistField::Time, 6},
                                 {TStatistField::Motive, 10}};

void CheckFields(const TStatistRec &row)
{
    TStatistRec copy = row;
    for (const TFieldInfo &f : Fields) {
        const QString text = StatistText(row, f.Field);
        FUZZ_CHECK(text.size() <= f.Capacity);
        // Stored again, the text comes back whole or cut at a character, never inside one.
        StoreStatistText(copy, f.Field, text);
        const QString back = StatistText(copy, f.Field);
        FUZZ_CHECK(text.startsWith(back));
        FUZZ_CHECK(back.toUtf8().size() <= f.Capacity);
        if (text.toUtf8().size() <= f.Capacity)
            FUZZ_CHECK(back == text);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static TMemFile file;
    file.Fill(data, size);

    TStatistRec last{}; // the last record read, saved again below
    size_t rows = 0;
    bool readError = false;
    try {
        ReadStatistFile(file.Path(), [&](const TStatistRec &row) {
            last = row;
            FUZZ_CHECK((rows + 1) * RecSize <= size);
            FUZZ_CHECK(std::memcmp(&row, data + rows * RecSize, RecSize) == 0);
            CheckFields(row);
            ++rows;
        });
    } catch (const EGeminoError &e) {
        FUZZ_CHECK(e.Message() == FileErrors::StreamRead());
        readError = true;
    }
    FUZZ_CHECK(rows == size / RecSize);
    FUZZ_CHECK(readError == (size % RecSize != 0));

    // The next save: whole records kept, a torn tail replaced by the new record.
    const size_t whole = size - size % RecSize;
    AppendStatistRec(file.Path(), last);
    const QByteArray after = file.Content();
    FUZZ_CHECK(size_t(after.size()) == whole + RecSize);
    FUZZ_CHECK(std::memcmp(after.constData(), data, whole) == 0);
    FUZZ_CHECK(std::memcmp(after.constData() + whole, &last, RecSize) == 0);
    return 0;
}
