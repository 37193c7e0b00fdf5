// The passes' storage: an array of a size known when it is made, or grown at its end. A constant
// evaluation makes one with a single value-initialising new, where std::vector's constexpr paths
// spend evaluation steps on every element (some twenty to fill one, some fifty to push one back),
// which at compile time were most of the compiler's cost.
#ifndef TABLESCAN_RULES_DYNAMIC_ARRAY_HPP
#define TABLESCAN_RULES_DYNAMIC_ARRAY_HPP

#include <cstddef>
#include <initializer_list>

namespace tablescan::rules {

template <class T>
class dynamic_array {
  public:
    using value_type = T;
    using iterator = T *;
    using const_iterator = const T *;

    constexpr dynamic_array() = default;
    // n elements of value fill (value-initialised, and written only when fill differs).
    constexpr explicit dynamic_array(std::size_t n, const T &fill = T{}) { assign(n, fill); }
    constexpr dynamic_array(std::initializer_list<T> values)
    {
        append(values.begin(), values.end());
    }
    constexpr dynamic_array(const dynamic_array &other) { append(other.begin(), other.end()); }
    constexpr dynamic_array(dynamic_array &&other) noexcept
        : data_(other.data_), size_(other.size_), capacity_(other.capacity_)
    {
        other.data_ = nullptr;
        other.size_ = other.capacity_ = 0;
    }
    constexpr dynamic_array &operator=(const dynamic_array &other)
    {
        if (this != &other) {
            size_ = 0;
            append(other.begin(), other.end());
        }
        return *this;
    }
    constexpr dynamic_array &operator=(dynamic_array &&other) noexcept
    {
        if (this != &other) {
            delete[] data_;
            data_ = other.data_;
            size_ = other.size_;
            capacity_ = other.capacity_;
            other.data_ = nullptr;
            other.size_ = other.capacity_ = 0;
        }
        return *this;
    }
    constexpr ~dynamic_array() { delete[] data_; }

    // n elements of value fill in place of the present ones.
    constexpr void assign(std::size_t n, const T &fill)
    {
        if (n > capacity_) {
            delete[] data_;
            data_ = new T[n]();
            capacity_ = n;
            size_ = n;
            if (!(fill == T{})) {
                for (std::size_t i = 0; i < n; ++i) {
                    data_[i] = fill;
                }
            }
            return;
        }
        size_ = n;
        for (std::size_t i = 0; i < n; ++i) {
            data_[i] = fill;
        }
    }
    // The elements from first to last in place of the present ones.
    constexpr void assign(const T *first, const T *last)
    {
        size_ = 0;
        append(first, last);
    }
    // Room for n elements in all without moving them again.
    constexpr void reserve(std::size_t n)
    {
        if (n > capacity_) {
            T *bigger = new T[n]();
            for (std::size_t i = 0; i < size_; ++i) {
                bigger[i] = static_cast<T &&>(data_[i]);
            }
            delete[] data_;
            data_ = bigger;
            capacity_ = n;
        }
    }
    constexpr void push_back(const T &v)
    {
        if (size_ == capacity_) {
            T copy = v;  // v may be an element, which growing moves
            reserve(capacity_ < 8 ? 16 : capacity_ * 2);
            data_[size_++] = static_cast<T &&>(copy);
            return;
        }
        data_[size_++] = v;
    }
    constexpr void push_back(T &&v)
    {
        if (size_ == capacity_) {
            T moved = static_cast<T &&>(v);
            reserve(capacity_ < 8 ? 16 : capacity_ * 2);
            data_[size_++] = static_cast<T &&>(moved);
            return;
        }
        data_[size_++] = static_cast<T &&>(v);
    }
    constexpr void pop_back() { --size_; }
    // The elements from first to last added at the end; they may not lie in this array.
    constexpr void append(const T *first, const T *last)
    {
        const auto n = static_cast<std::size_t>(last - first);
        if (size_ + n > capacity_) {
            reserve(size_ + n > capacity_ * 2 ? size_ + n : capacity_ * 2);
        }
        for (std::size_t i = 0; i < n; ++i) {
            data_[size_ + i] = first[i];
        }
        size_ += n;
    }
    // n elements, the new ones of value fill.
    constexpr void resize(std::size_t n, const T &fill = T{})
    {
        if (n > capacity_) {
            reserve(n > capacity_ * 2 ? n : capacity_ * 2);
        }
        for (std::size_t i = size_; i < n; ++i) {
            data_[i] = fill;
        }
        size_ = n;
    }
    constexpr void clear() { size_ = 0; }

    constexpr std::size_t size() const { return size_; }
    constexpr bool empty() const { return size_ == 0; }
    constexpr T *data() { return data_; }
    constexpr const T *data() const { return data_; }
    constexpr T &operator[](std::size_t i) { return data_[i]; }
    constexpr const T &operator[](std::size_t i) const { return data_[i]; }
    constexpr T *begin() { return data_; }
    constexpr T *end() { return data_ + size_; }
    constexpr const T *begin() const { return data_; }
    constexpr const T *end() const { return data_ + size_; }
    constexpr T &back() { return data_[size_ - 1]; }
    constexpr const T &back() const { return data_[size_ - 1]; }

    friend constexpr bool operator==(const dynamic_array &a, const dynamic_array &b)
    {
        if (a.size_ != b.size_) {
            return false;
        }
        for (std::size_t i = 0; i < a.size_; ++i) {
            if (!(a.data_[i] == b.data_[i])) {
                return false;
            }
        }
        return true;
    }

  private:
    T *data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace tablescan::rules

#endif
