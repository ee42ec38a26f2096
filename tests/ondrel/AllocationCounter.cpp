// Interposes the C allocator for this test executable. Every allocation in the process, the
// framework's and the C++ runtime's included, goes through these definitions; they count only on
// a thread that has asked for it and otherwise hand straight over to glibc.
#include "AllocationCounter.h"

#include <cstddef>

extern "C"
{
    void* __libc_malloc(std::size_t);
    void* __libc_calloc(std::size_t, std::size_t);
    void* __libc_realloc(void*, std::size_t);
}

namespace
{
thread_local bool counting = false;
thread_local long allocations = 0;

void noteAllocation()
{
    if (counting)
        ++allocations;
}
} // namespace

extern "C"
{
    void* malloc(std::size_t size)
    {
        noteAllocation();
        return __libc_malloc(size);
    }

    void* calloc(std::size_t count, std::size_t size)
    {
        noteAllocation();
        return __libc_calloc(count, size);
    }

    void* realloc(void* pointer, std::size_t size)
    {
        noteAllocation();
        return __libc_realloc(pointer, size);
    }
}

namespace ondrel::test
{
AllocationCounter::AllocationCounter()
{
    allocations = 0;
    counting = true;
}

AllocationCounter::~AllocationCounter()
{
    counting = false;
}

long AllocationCounter::count() const
{
    return allocations;
}
} // namespace ondrel::test
