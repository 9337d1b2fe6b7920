// The rows' way into the server: a batch of recordings and records inside one transaction,
// each table filled by one INSERT ... SELECT FROM unnest() of array parameters, with
// ON CONFLICT DO NOTHING, so that a batch sent again adds nothing. Every text travels as a
// bound parameter, never inside the SQL.
#pragma once

#include "store/PgConnection.h"
#include "store/RecordRows.h"

#include <span>
#include <vector>

namespace korvalen::store {

struct SendResult
{
    bool Ok = false;
    QString Error;
    QByteArray SqlState;
    bool Broken = false;
    qint64 RecordsAdded = 0; // records the server did not have yet
};

// Recordings (with their channels) and records in one transaction; records alone go in one
// INSERT, a transaction of its own.
SendResult SendRows(PgConnection &connection, std::span<const RecordingRow> recordings,
                    std::span<const RecordRow> records, int timeoutMs = 60000,
                    const Waker *stop = nullptr);

// The records' INSERT and its parameters, for a caller that sends it on its own (the import
// prepares the next batch while the server takes one).
constexpr int RecordParamCount = 4 + Quantities * StoreChannels;
const char *RecordsInsertSql();
std::vector<QByteArray> RecordParams(std::span<const RecordRow> records);

// The array parameters' text form, for the tests: {"a","b\"c",NULL}.
class ArrayText
{
public:
    void AddQuoted(QByteArrayView text);
    void AddPlain(QByteArrayView text); // numbers, ids: nothing to quote
    void AddNull();
    QByteArray Take();

private:
    QByteArray text_ = "{";
    bool first_ = true;
};

} // namespace korvalen::store
