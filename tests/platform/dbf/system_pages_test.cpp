// The large passing buffers keep every value through their growth, from the heap into pages of
// the system and on, as the system moves those pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "platform/dbf/system_pages.h"

namespace dbf {
namespace {

TEST(SystemBufferTest, KeepsEveryValueWhileGrowingPastTheHeapAndOn) {
    SystemBuffer<uint32_t> buffer;
    constexpr uint32_t kCount = 3 << 20;  // 12 MB: the heap, then several moves of pages
    size_t grown = 0;
    for (uint32_t i = 0; i < kCount; ++i) {
        if (buffer.size() == buffer.capacity()) {  // grown in steps, as its users do
            buffer.reserve(std::max<size_t>(1024, 2 * buffer.capacity()));
            ++grown;
        }
        buffer.push_back(i * 2654435761u);
    }
    EXPECT_GT(grown, 5u);
    ASSERT_EQ(buffer.size(), kCount);
    for (uint32_t i = 0; i < kCount; ++i)
        ASSERT_EQ(buffer[i], i * 2654435761u) << i;
    SystemBuffer<uint32_t> moved = std::move(buffer);
    EXPECT_EQ(moved[kCount - 1], (kCount - 1) * 2654435761u);
    EXPECT_TRUE(buffer.empty());
}

}  // namespace
}  // namespace dbf
