#pragma once

namespace ondrel::test
{
// Counts the heap allocations (malloc, calloc, realloc, and operator new through them) that the
// current thread makes while an instance is alive.
class AllocationCounter final
{
public:
    AllocationCounter();
    ~AllocationCounter();

    long count() const;

    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;
};
} // namespace ondrel::test
