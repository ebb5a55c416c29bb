#include "catalogue/catalogue_sql.h"

#include "catalogue/map_columns.h"
#include "catalogue/words.h"
#include "mapinfo/map_text.h"
#include "platform/utf8.h"

#include <variant>

namespace tolvane {
namespace {

// The row columns before the facts, in this order.
enum RowColumn : int {
    RowId,
    RowPath,
    RowFolder,
    RowFileName,
    RowSize,
    RowMtime,
    RowHash,
    RowComment,
    RowRating,
    RowTags,
    RowCopies,
    RowFirstFact
};

// A list fact (the problems) is kept as one text, an item a line.
std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        lines.emplace_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::string joined;
    for (const std::string& line : lines) {
        joined += (joined.empty() ? "" : "\n") + line;
    }
    return joined;
}

std::string parameterOf(const FactColumn& column) {
    return ":" + std::string(column.column);
}

} // namespace

std::string factColumnList(std::string_view prefix, bool searchedOnly, bool rowsOnly) {
    std::string list;
    for (const FactColumn& column : FactColumns) {
        if ((searchedOnly && !column.searched) || (rowsOnly && !column.inRows)) {
            continue;
        }
        list.append(list.empty() ? "" : ", ").append(prefix).append(column.column);
    }
    return list;
}

const std::string& rowSelect() {
    static const std::string sql =
        "SELECT m.id, m.path, m.folder, m.fileName, m.size, m.mtime, m.hash, m.comment, "
        "coalesce(r.rating, 0), (SELECT group_concat(tag, char(10)) FROM "
        "(SELECT tag FROM tags t WHERE t.hash = m.hash ORDER BY tag)), " +
        std::string(CopiesOf) + ", " + factColumnList("m.", false, true) +
        " FROM maps m LEFT JOIN ratings r ON r.hash = m.hash";
    return sql;
}

void bindFacts(Statement& statement, const CatalogueFacts& facts, bool searchedOnly) {
    CatalogueFacts& fields = const_cast<CatalogueFacts&>(facts); // only read below
    for (const FactColumn& column : FactColumns) {
        if (searchedOnly && !column.searched) {
            continue;
        }
        const std::string name = parameterOf(column);
        std::visit(
            [&](auto* value) {
                using Value = std::remove_pointer_t<decltype(value)>;
                if constexpr (std::is_same_v<Value, std::string>) {
                    statement.bindText(name, toWellFormedUtf8(*value));
                } else if constexpr (std::is_same_v<Value, std::vector<std::string>>) {
                    statement.bindText(name, toWellFormedUtf8(joinLines(*value)));
                } else if constexpr (std::is_same_v<Value, std::vector<uint8_t>>) {
                    statement.bindBlob(name, std::span<const uint8_t>(*value));
                } else {
                    statement.bind(name, static_cast<int64_t>(*value));
                }
            },
            column.field(fields));
    }
}

CatalogueRow readRow(const Statement& s) {
    CatalogueRow row;
    row.id = s.integer(RowId);
    row.path = s.text(RowPath);
    row.folder = s.text(RowFolder);
    row.fileName = s.text(RowFileName);
    row.size = s.integer(RowSize);
    row.mtimeNs = s.integer(RowMtime);
    row.hash = s.text(RowHash);
    row.comment = s.text(RowComment);
    row.rating = static_cast<int>(s.integer(RowRating));
    row.tags = splitTags(s.text(RowTags));
    row.copies = s.integer(RowCopies);
    int c = RowFirstFact;
    for (const FactColumn& column : FactColumns) {
        if (!column.inRows) {
            continue;
        }
        std::visit(
            [&](auto* value) {
                using Value = std::remove_pointer_t<decltype(value)>;
                if constexpr (std::is_same_v<Value, std::string>) {
                    *value = s.text(c);
                } else if constexpr (std::is_same_v<Value, std::vector<std::string>>) {
                    *value = splitLines(s.text(c));
                } else if constexpr (std::is_same_v<Value, std::vector<uint8_t>>) {
                    const std::string_view bytes = s.blob(c);
                    value->assign(bytes.begin(), bytes.end());
                } else if constexpr (std::is_same_v<Value, bool>) {
                    *value = s.integer(c) != 0;
                } else {
                    *value = static_cast<Value>(s.integer(c));
                }
            },
            column.field(row.facts));
        ++c;
    }
    return row;
}

std::vector<CatalogueRow> readRows(Statement& statement) {
    std::vector<CatalogueRow> rows;
    while (statement.step()) {
        rows.push_back(readRow(statement));
    }
    return rows;
}

} // namespace tolvane
