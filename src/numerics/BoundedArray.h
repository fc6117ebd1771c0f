/*
 * Keeps elements in one contiguous vector and translates caller indices to offsets by subtracting
 * the lower bounds. Array1 derives its upper bound from the vector's size, while Array2 stores row
 * and column counts and lays its elements out row by row. Sizes change through resize, which
 * refills everything, or clear; in Array1 also through the vector handed out by values(). Access
 * with operator() is checked by assert only, access with at() in every build.
 */
#pragma once
// Arrays that carry their own lower bound, so that code indexed from 1 (or from
// any lower bound) reads like the formulas it implements.
//   Array1<double> x(1, n);   x(1) ... x(n)
//   Array2<float>  m(1, rows, 1, cols);   m(r, c)
// An array may be empty (size() == 0); its bounds are then lo() and lo() - 1.
#include <cassert>
#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <vector>

template <class T>
class Array1 {
public:
    Array1() = default;
    Array1(int lo, int hi, const T& init = T()) { resize(lo, hi, init); }
    Array1(int lo, std::initializer_list<T> values) : lo_(lo), data_(values) {}

    // Old contents are discarded, not carried over, and pointers or iterators into the array must
    // not be used afterwards.
    void resize(int lo, int hi, const T& init = T())
    {
        lo_ = lo;
        data_.assign(hi >= lo ? static_cast<std::size_t>(hi - lo + 1) : 0u, init);
    }
    // The lower bound is kept, so hi() becomes lo() - 1.
    void clear() { data_.clear(); }

    int lo() const { return lo_; }
    int hi() const { return lo_ + static_cast<int>(data_.size()) - 1; }
    int size() const { return static_cast<int>(data_.size()); }
    bool empty() const { return data_.empty(); }

    // The assert disappears when NDEBUG is defined; the caller must then guarantee that the index
    // is within bounds.
    T& operator()(int i)
    {
        assert(i >= lo_ && i <= hi());
        return data_[static_cast<std::size_t>(i - lo_)];
    }
    const T& operator()(int i) const
    {
        assert(i >= lo_ && i <= hi());
        return data_[static_cast<std::size_t>(i - lo_)];
    }
    // Takes an index in the array's own numbering, not an offset from 0: with lower bound 1, the
    // first element is [1].
    T& operator[](int i) { return (*this)(i); }
    const T& operator[](int i) const { return (*this)(i); }
    // Checked access: an index outside the bounds throws std::out_of_range.
    T& at(int i)
    {
        check(i);
        return data_[static_cast<std::size_t>(i - lo_)];
    }
    const T& at(int i) const
    {
        check(i);
        return data_[static_cast<std::size_t>(i - lo_)];
    }
    bool contains(int i) const { return i >= lo_ && i <= hi(); }

    // Points to the element at lo(), so the pointer itself is indexed from 0.
    T* data() { return data_.data(); }
    const T* data() const { return data_.data(); }
    auto begin() { return data_.begin(); }
    auto end() { return data_.end(); }
    auto begin() const { return data_.begin(); }
    auto end() const { return data_.end(); }
    // Adding or removing elements through this reference moves hi(), while lo() stays.
    std::vector<T>& values() { return data_; }
    const std::vector<T>& values() const { return data_; }

    // The lower bound takes part in the comparison: equal elements numbered from 0 and from 1 are
    // not equal arrays.
    bool operator==(const Array1&) const = default;

private:
    void check(int i) const
    {
        if (!contains(i))
            throw std::out_of_range("Array1 index out of range");
    }
    int lo_ = 1;
    std::vector<T> data_;
};

template <class T>
class Array2 {
public:
    Array2() = default;
    Array2(int rowLo, int rowHi, int colLo, int colHi, const T& init = T())
    {
        resize(rowLo, rowHi, colLo, colHi, init);
    }

    void resize(int rowLo, int rowHi, int colLo, int colHi, const T& init = T())
    {
        rowLo_ = rowLo;
        colLo_ = colLo;
        // Each count is set on its own. Three rows with no columns still report rows() == 3,
        // although empty() is true.
        rows_ = rowHi >= rowLo ? rowHi - rowLo + 1 : 0;
        cols_ = colHi >= colLo ? colHi - colLo + 1 : 0;
        // Both counts are widened before multiplying, so the product is not formed in int.
        data_.assign(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(cols_), init);
    }
    // Sets both counts to 0 and keeps both lower bounds.
    void clear() { resize(rowLo_, rowLo_ - 1, colLo_, colLo_ - 1); }

    int rowLo() const { return rowLo_; }
    int rowHi() const { return rowLo_ + rows_ - 1; }
    int colLo() const { return colLo_; }
    int colHi() const { return colLo_ + cols_ - 1; }
    int rows() const { return rows_; }
    int cols() const { return cols_; }
    bool empty() const { return data_.empty(); }

    T& operator()(int r, int c)
    {
        assert(r >= rowLo_ && r <= rowHi() && c >= colLo_ && c <= colHi());
        return data_[index(r, c)];
    }
    const T& operator()(int r, int c) const
    {
        assert(r >= rowLo_ && r <= rowHi() && c >= colLo_ && c <= colHi());
        return data_[index(r, c)];
    }

    // Checked access: an index outside the bounds throws std::out_of_range.
    T& at(int r, int c)
    {
        check(r, c);
        return data_[index(r, c)];
    }
    const T& at(int r, int c) const
    {
        check(r, c);
        return data_[index(r, c)];
    }
    bool contains(int r, int c) const
    {
        return r >= rowLo_ && r <= rowHi() && c >= colLo_ && c <= colHi();
    }

    T* data() { return data_.data(); }
    const T* data() const { return data_.data(); }
    bool operator==(const Array2&) const = default;

private:
    // Row and column are tested separately because a wrong column can still give an offset inside
    // the storage: in a 2 x 3 matrix numbered from 1, (1, 4) has the offset of (2, 1).
    void check(int r, int c) const
    {
        if (!contains(r, c))
            throw std::out_of_range("Array2 index out of range");
    }
    // With bounds 1..2 and 1..3, element (2, 3) is at 1 * 3 + 2 = 5, the last of six. Code that
    // walks data() relies on this row-by-row order.
    std::size_t index(int r, int c) const
    {
        return static_cast<std::size_t>(r - rowLo_) * static_cast<std::size_t>(cols_) +
               static_cast<std::size_t>(c - colLo_);
    }
    int rowLo_ = 1;
    int colLo_ = 1;
    int rows_ = 0;
    int cols_ = 0;
    std::vector<T> data_;
};
