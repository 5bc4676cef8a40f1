#include <QTest>

#include <vector>

#include "simd/FirstMatch.h"

// The scan for the first byte or UTF-16 unit that a test picks out, a vector
// at a time and a unit at a time: both find the same unit wherever it is in
// a vector or in the tail past the last whole one, and never one at or past
// the end. Each run is in a buffer of its own exactly as long as it, so a
// read past the end is a sanitizer's finding.
class FirstMatchTest : public QObject
{
    Q_OBJECT

private:
    // What the scanners of the decoder and the log look for: comparisons of
    // each kind, two of them against constants near the ends of the range.
    static constexpr auto kByteTest = [](auto b) { return (b < 0x09) | (b > 0xEF) | (b == 0x3C); };
    static constexpr auto kUnitTest = [](auto u) { return (u < 0x20) | (u > 0xFDCF) | (u == 0xAD); };

    // Where the two scans find a match in units[from, size), which are plain
    // but where picked is (-1: nowhere). When asked, a vector's worth of
    // matches follows the end but for its first unit: a scan that read past
    // the end would find one of them. (A read of the first unit past the end
    // is the sanitizer's to find, in the rows without them.)
    template <typename Unit, typename Test>
    static void verifyScans(Test test, Unit plain, Unit match, int size, int from, int picked, bool pastTheEnd,
                            int expected)
    {
        constexpr int lanes = 16 / sizeof(Unit);
        std::vector<Unit> units(size_t(size + (pastTheEnd ? lanes : 0)), plain);
        if (picked >= 0)
            units[size_t(picked)] = match;
        for (int k = 1; pastTheEnd && k < lanes; ++k)
            units[size_t(size + k)] = match;
        QCOMPARE(simd::firstMatch(units.data(), from, size, test), qsizetype(expected));
        QCOMPARE(simd::firstMatchPlain(units.data(), from, size, test), qsizetype(expected));
    }

    // Rows for every place of a match that a scan of vectors of lanes units
    // treats apart.
    static void addPlaces(int lanes)
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("picked");
        QTest::addColumn<bool>("pastTheEnd");
        QTest::addColumn<int>("expected");

        const int size = 2 * lanes + lanes / 2 + 1; // two vectors and a tail
        for (int lane = 0; lane < lanes; ++lane) {
            QTest::addRow("in lane %d of the first vector", lane) << size << 0 << lane << false << lane;
            QTest::addRow("in lane %d of the second vector", lane)
                << size << 0 << lanes + lane << false << lanes + lane;
        }
        for (int at = 2 * lanes; at < size; ++at)
            QTest::addRow("at %d, in the tail", at) << size << 0 << at << false << at;
        QTest::newRow("at the start") << size << 0 << 0 << false << 0;
        QTest::newRow("at the end") << size << 0 << size - 1 << false << size - 1;
        QTest::newRow("nowhere") << size << 0 << -1 << false << size;
        QTest::newRow("just past the end, not read") << size << 0 << -1 << true << size;
        QTest::newRow("just past the end of whole vectors") << 2 * lanes << 0 << -1 << true << 2 * lanes;
        for (int tail = 1; tail < lanes; ++tail) {
            QTest::addRow("the last of a run of %d, shorter than a vector", tail)
                << tail << 0 << tail - 1 << false << tail - 1;
            QTest::addRow("past a run of %d, not read", tail) << tail << 0 << -1 << true << tail;
        }
        for (int from = 1; from < lanes; ++from) {
            QTest::addRow("from %d, in lane %d after it", from, lanes - 1)
                << size << from << from + lanes - 1 << false << from + lanes - 1;
            QTest::addRow("from %d, one before it not taken", from) << size << from << from - 1 << false << size;
        }
        QTest::newRow("from the end") << size << size << size - 1 << true << size;
        QTest::newRow("empty") << 0 << 0 << -1 << false << 0;
        QTest::newRow("empty, a match past it") << 0 << 0 << -1 << true << 0;
    }

    // Rows of units that the test picks out or not, each compared as an
    // unsigned number.
    static void addUnits(const std::vector<std::pair<int, bool>> &units)
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<bool>("picked");
        for (const auto &[unit, picked] : units)
            QTest::addRow("0x%X %s", unit, picked ? "picked" : "passed over") << unit << picked;
    }

    // The unit in a vector's lane and in the tail.
    template <typename Unit, typename Test>
    static void verifyUnit(Test test, Unit plain, int lanes)
    {
        QFETCH(int, unit);
        QFETCH(bool, picked);
        const int size = lanes + lanes / 2;
        for (const int at : {lanes / 2 + 1, size - 1})
            verifyScans(test, plain, Unit(unit), size, 0, at, false, picked ? at : size);
    }

private slots:
    void shouldFindTheFirstByte_data() { addPlaces(16); }

    void shouldFindTheFirstByte()
    {
        QFETCH(int, size);
        QFETCH(int, from);
        QFETCH(int, picked);
        QFETCH(bool, pastTheEnd);
        QFETCH(int, expected);
        verifyScans<uchar>(kByteTest, 'a', '<', size, from, picked, pastTheEnd, expected);
    }

    void shouldFindTheFirstUnit_data() { addPlaces(8); }

    void shouldFindTheFirstUnit()
    {
        QFETCH(int, size);
        QFETCH(int, from);
        QFETCH(int, picked);
        QFETCH(bool, pastTheEnd);
        QFETCH(int, expected);
        verifyScans<char16_t>(kUnitTest, u'a', 0xFFFF, size, from, picked, pastTheEnd, expected);
    }

    void shouldCompareBytesUnsigned_data()
    {
        addUnits({{0x00, true},
                  {0x08, true},
                  {0x09, false},
                  {0x3B, false},
                  {0x3C, true},
                  {0x3D, false},
                  {0x7F, false},
                  {0x80, false},
                  {0xEF, false},
                  {0xF0, true},
                  {0xFF, true}});
    }

    void shouldCompareBytesUnsigned() { verifyUnit<uchar>(kByteTest, 'a', 16); }

    void shouldCompareUnitsUnsigned_data()
    {
        addUnits({{0x0000, true},
                  {0x001F, true},
                  {0x0020, false},
                  {0x00AC, false},
                  {0x00AD, true},
                  {0x00AE, false},
                  {0x7FFF, false},
                  {0x8000, false},
                  {0xFDCF, false},
                  {0xFDD0, true},
                  {0xFFFF, true}});
    }

    void shouldCompareUnitsUnsigned() { verifyUnit<char16_t>(kUnitTest, u'a', 8); }
};

QTEST_GUILESS_MAIN(FirstMatchTest)
#include "tst_firstmatch.moc"
