/*
 * Visits the pointer a column yields for its fact and turns what it points to into one of the four
 * output types.
 */
#include "catalogue/map_columns.h"

namespace tolvane {

FactValue factValue(const FactColumn& column, const CatalogueFacts& facts) {
    // The field is only read here.
    return std::visit(
        [](auto* value) -> FactValue {
            using Value = std::remove_pointer_t<decltype(value)>;
            if constexpr (std::is_same_v<Value, std::vector<uint8_t>>) {
                return static_cast<int64_t>(value->size());
            } else if constexpr (std::is_same_v<Value, uint32_t>) {
                // int64_t holds the whole uint32_t range, so 4294967295 stays positive.
                return static_cast<int64_t>(*value);
            } else {
                return *value;
            }
        },
        column.field(const_cast<CatalogueFacts&>(facts)));
}

} // namespace tolvane
