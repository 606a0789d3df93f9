#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavrin::backend {

enum class ColumnType { BigInt, Text, Boolean, Date, Time, TimestampTz, Json };

// Values the server fills when an insert leaves the column out.
enum class ServerFill { None, Identity, Uuid, Now };

struct Column {
    std::string name;
    ColumnType type;
    ServerFill fill = ServerFill::None;
};

struct Table {
    std::string name;
    std::vector<Column> columns;

    const Column* find(std::string_view column) const;
    const Column* key() const { return &columns.front(); }
};

// Every table of the store, in a fixed order; the first column of each is its key `id`.
const std::vector<Table>& all_tables();
const Table* find_table(std::string_view name);

const char* type_name(ColumnType type);

}  // namespace tavrin::backend
