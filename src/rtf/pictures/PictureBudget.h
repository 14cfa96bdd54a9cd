#pragma once

#include <QtGlobal>
#include <atomic>

namespace rtf {

// The work all of one document's pictures may take together: pixels decoded or drawn into and
// metafile records played. Threads decoding the pictures share it; work is taken before it is
// done, and once the budget runs out, or is cancelled, the pictures still to come are empty.
class PictureBudget
{
public:
    static constexpr qint64 kDocumentPixels = qint64(1) << 27;
    static constexpr qint64 kDocumentRecords = 4'000'000;

    explicit PictureBudget(qint64 pixels = kDocumentPixels, qint64 records = kDocumentRecords)
        : m_pixels(pixels), m_records(records)
    {
    }
    // False, taking nothing, when less than asked for is left.
    bool takePixels(qint64 pixels) { return take(m_pixels, pixels); }
    bool takeRecords(qint64 records) { return take(m_records, records); }
    void cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    bool cancelled() const { return m_cancelled.load(std::memory_order_relaxed); }

private:
    bool take(std::atomic<qint64> &left, qint64 amount);

    std::atomic<qint64> m_pixels;
    std::atomic<qint64> m_records;
    std::atomic<bool> m_cancelled{false};
};

} // namespace rtf
