// Room for a large output text that a writer fills front to back: taken from
// the system without clearing it (a cleared std::string writes every byte
// twice, and its pages are touched by the clearing as well), and, where the
// system can, made ready a megabyte at a time just ahead of the writer: one
// call fills in the pages of a chunk, instead of a page fault for each page.
// (Huge pages were tried: five times cheaper while the memory is warm, but
// on machines that hand idle memory back to their host, a huge page taken
// after an import costs more than its small pages do.)
#pragma once

#include <cstddef>
#include <string_view>

namespace zvh {

class TextBuffer {
public:
    TextBuffer() = default;
    TextBuffer(TextBuffer&& other) noexcept { Swap(other); }
    TextBuffer& operator=(TextBuffer&& other) noexcept {
        TextBuffer gone(std::move(other));
        Swap(gone);
        return *this;
    }
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;
    ~TextBuffer() { Release(); }

    // At least `room` bytes beyond the text's end (and one for a closing
    // NUL), the text kept. Throws std::bad_alloc when there is no memory.
    void Reserve(size_t room);
    // The pages of [data() + from, data() + to) (within the capacity) filled
    // in at once, ahead of their writing; only a hint.
    void Prepare(size_t from, size_t to);
    char* data() { return data_; }
    const char* data() const { return data_; }
    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }
    // The text's length set to `size` (at most capacity()).
    void SetSize(size_t size) { size_ = size; }
    // The text with a closing NUL, for the C interface.
    const char* c_str() {
        Reserve(0);
        data_[size_] = '\0';
        return data_;
    }
    std::string_view view() const { return std::string_view(data_, size_); }
    // Gives the room back.
    void Clear() {
        Release();
        data_ = nullptr;
        size_ = capacity_ = mapped_ = 0;
    }

private:
    void Swap(TextBuffer& other) noexcept;
    void Release() noexcept;

    char* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;  // usable bytes, the closing NUL's among them
    size_t mapped_ = 0;    // bytes mapped at data_; 0: from malloc
};

}  // namespace zvh
