#pragma once

// The in-common-with filter: narrows the segment table to the matches named in an FTDNA
// in-common-with (shared matches) list, rebuilding it from the loaded segment file re-read
// from disk.

#include <vector>

#include <QHash>
#include <QString>

namespace velt {

class Grid;
class Host;
struct SharedState;

// The list's two number fields. Found by the header line, since FTDNA's lists have moved
// them (2023: "Shared DNA" in field 6, "Longest Block" in 7); each falls back on its own to
// the older lists' fields 7 and 8 when its header cell is not there.
struct ICWNumberFields {
    int sharedCM = 7;
    int longestBlock = 8;
};
// Reads the header line in row 1 of a freshly loaded list.
ICWNumberFields findICWNumberFields(const Grid& icw);

// A number as the lists write it: with a decimal point or a decimal comma, whatever the
// user's locale.
bool isICWNumber(const QString& text);

// Whether the list loaded into state.tmsICW (records from row 1) may be applied. Asks
// "Possible data file mismatch; proceed?" when the list has more records than the segment
// table has rows.
bool ICWFileValid(SharedState& state, Host& host, const ICWNumberFields& fields = {});

// The matching rule for one record and one segment name (both already trimmed): each has at
// least 4 characters and the record's name contains the segment name, letter case ignored.
bool icwNameMatches(const QString& icwName, const QString& segmentName);

// The same rule for many records against one list of segment names, without testing every
// pair: the distinct upper-cased segment names are searched for all at once in each record's
// name (an Aho-Corasick automaton over UTF-16 code units).
class ICWMatcher {
public:
    // One name per segment row. Given the records it will be asked about, a name with a run
    // of upper-cased units that occurs in none of them can match none, and is left out of
    // the automaton.
    explicit ICWMatcher(const std::vector<QString>& segmentNames, const std::vector<QString>* records = nullptr);
    // The same from the distinct names, and for each segment row the index of its name among them.
    ICWMatcher(const std::vector<QString>& distinctNames, const std::vector<int>& nameOfRow,
               const std::vector<QString>* records = nullptr);
    // The rows, in increasing order, whose name icwName takes.
    void match(const QString& icwName, std::vector<int>& rows);

private:
    void build(const std::vector<QString>& distinctNames, const std::vector<int>& nameOfRow,
               const std::vector<QString>* records);
    int child(int node, char16_t c) const;
    int addChild(int node, char16_t c);

    struct Node {
        int parent = -1;
        int fail = 0;
        int pattern = -1; // the distinct upper-cased name that ends here
        int dict = -1;    // the nearest node down the fail chain where a name ends
        int depth = 0;
        char16_t c = 0;
    };
    std::vector<Node> m_nodes;
    // The trie's edges, (node << 16 | code unit) + 1 -> child, in one open-addressing table:
    // hundreds of thousands of edges for a large file, so no per-node containers.
    struct Edge {
        quint64 key = 0; // 0: empty
        int child = -1;
    };
    std::vector<Edge> m_edges;
    std::size_t m_edgeMask = 0;
    // Rows per pattern, in file order: m_rows[m_firstRow[p] .. m_firstRow[p + 1]).
    std::vector<int> m_firstRow;
    std::vector<int> m_rows;
    std::vector<int> m_seen; // per pattern: the last match() call that found it
    int m_call = 0;
};

// Applies the list at path as "Apply ICW..." does once the file is chosen. Returns false
// after "Invalid ICW file"; throws velt::Error when a file cannot be read (the segment table
// is then untouched).
bool applyICWFile(SharedState& state, Host& host, const QString& path);

// File > "Apply ICW...".
void MMFileICWClick(SharedState& state, Host& host);

} // namespace velt
