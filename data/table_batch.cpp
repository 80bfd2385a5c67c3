#include "data/table_batch.h"

#include <vector>

#include "data/jserver.h"
#include "platform/dbf/write_batch.h"

namespace data {

TableBatch::TableBatch(std::initializer_list<JSERVER*> tables) {
    std::vector<dbf::WorkArea*> areas;
    for (JSERVER* t : tables)
        areas.push_back(&t->area());
    batch_ = std::make_unique<dbf::WriteBatch>(areas);
}

TableBatch::~TableBatch() = default;

void TableBatch::COMMIT() {
    batch_->commit();
}

}  // namespace data
