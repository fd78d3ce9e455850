#include "model/MeshCheck.h"

#include "model/FileStl.h"
#include "model/LargePages.h"
#include "model/Parallel.h"
#include "model/PointKey.h"
#include "model/Progress.h"
#include "model/StlLayout.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>

namespace {

const std::uint32_t noVertex = UINT32_MAX;
// Areas are summed per block of this many facets and the blocks in order, so the total is
// the same whatever the number of threads.
const size_t areaBlock = size_t(1) << 16;

enum FacetKind : unsigned char
{
    Kept,
    Degenerate,
    NonFinite
};

struct Corners
{
    float v[3][3];
};

Corners cornersOf(const unsigned char *record)
{
    Corners c;
    for (int k = 0; k < 3; ++k) {
        for (int a = 0; a < 3; ++a)
            c.v[k][a] = qFromLittleEndian<float>(record + 12 * (k + 1) + 4 * a);
    }
    return c;
}

bool sameVertex(const float *a, const float *b)
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

FacetKind kindOf(const Corners &c)
{
    for (const auto &v : c.v) {
        if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2]))
            return NonFinite;
    }
    if (sameVertex(c.v[0], c.v[1]) || sameVertex(c.v[1], c.v[2]) || sameVertex(c.v[2], c.v[0]))
        return Degenerate;
    return Kept;
}

double areaOf(const Corners &c)
{
    double u[3], w[3];
    for (int a = 0; a < 3; ++a) {
        u[a] = double(c.v[1][a]) - double(c.v[0][a]);
        w[a] = double(c.v[2][a]) - double(c.v[0][a]);
    }
    const double x = u[1] * w[2] - u[2] * w[1];
    const double y = u[2] * w[0] - u[0] * w[2];
    const double z = u[0] * w[1] - u[1] * w[0];
    return 0.5 * std::sqrt(x * x + y * y + z * z);
}

// Numbers vertices in the order they are first met. Open addressing; a slot holds the high
// half of the hash and the number plus one, so most probes never look at a key. Neighbouring
// facets share most corners, so a small table of the vertices met lately answers most
// questions without touching the large one.
class VertexTable
{
public:
    explicit VertexTable(size_t expected) : m_recent(recentSize)
    {
        size_t capacity = 1024;
        while (capacity < 2 * expected)
            capacity *= 2;
        reserveLarge(m_slots, capacity);
        m_slots.assign(capacity, 0);
        m_mask = capacity - 1;
        reserveLarge(m_keys, expected);
    }

    // Starts fetching the slot a question about key will read, unless the key was met lately.
    void prefetch(const PointKey &key, std::uint64_t hash) const
    {
        const Recent &recent = m_recent[recentOf(hash)];
        if (recent.id == noVertex || !(recent.key == key))
            __builtin_prefetch(&m_slots[hash & m_mask]);
    }

    std::uint32_t idOf(const PointKey &key, std::uint64_t hash)
    {
        Recent &recent = m_recent[recentOf(hash)];
        if (recent.id != noVertex && recent.key == key)
            return recent.id;
        recent.key = key;
        recent.id = find(key, hash);
        return recent.id;
    }

    std::vector<PointKey> &keys() { return m_keys; }

    void release() { std::vector<std::uint64_t>().swap(m_slots); }

private:
    static const size_t recentSize = size_t(1) << 13;
    struct Recent
    {
        PointKey key;
        std::uint32_t id = noVertex;
    };

    static size_t recentOf(std::uint64_t hash) { return size_t(hash >> 40) & (recentSize - 1); }

    std::uint32_t find(const PointKey &key, std::uint64_t hash)
    {
        const std::uint64_t tag = hash >> 32 << 32;
        for (size_t i = hash & m_mask;; i = (i + 1) & m_mask) {
            const std::uint64_t slot = m_slots[i];
            if (slot == 0)
                return insert(key, tag, i);
            const std::uint32_t id = std::uint32_t(slot) - 1;
            if ((slot & ~std::uint64_t(UINT32_MAX)) == tag && m_keys[id] == key)
                return id;
        }
    }

    std::uint32_t insert(const PointKey &key, std::uint64_t tag, size_t at)
    {
        const std::uint32_t id = std::uint32_t(m_keys.size());
        m_keys.push_back(key);
        m_slots[at] = tag | (std::uint64_t(id) + 1);
        if (2 * m_keys.size() > m_slots.size())
            grow();
        return id;
    }

    void grow()
    {
        std::vector<std::uint64_t> wider;
        reserveLarge(wider, 2 * m_slots.size());
        wider.assign(2 * m_slots.size(), 0);
        m_mask = wider.size() - 1;
        for (size_t id = 0; id < m_keys.size(); ++id) {
            const std::uint64_t hash = m_keys[id].hash();
            size_t i = hash & m_mask;
            while (wider[i] != 0)
                i = (i + 1) & m_mask;
            wider[i] = (hash >> 32 << 32) | (std::uint64_t(id) + 1);
        }
        m_slots.swap(wider);
    }

    std::vector<Recent> m_recent;
    std::vector<std::uint64_t> m_slots;
    size_t m_mask;
    std::vector<PointKey> m_keys;
};

// Groups of facets; a group's root is its lowest facet, so any order of joining gives the
// same roots.
class Groups
{
public:
    explicit Groups(size_t count)
    {
        reserveLarge(m_parent, count);
        m_parent.resize(count);
        for (size_t i = 0; i < count; ++i)
            m_parent[i] = std::uint32_t(i);
    }

    std::uint32_t root(std::uint32_t f)
    {
        while (m_parent[f] != f) {
            m_parent[f] = m_parent[m_parent[f]];
            f = m_parent[f];
        }
        return f;
    }

    void join(std::uint32_t f, std::uint32_t g)
    {
        f = root(f);
        g = root(g);
        if (f < g)
            m_parent[g] = f;
        else if (g < f)
            m_parent[f] = g;
    }

private:
    std::vector<std::uint32_t> m_parent;
};

// Groups of facets that also know, for each facet, whether it faces the same way as its
// group's root. A join that contradicts what the group knows (a one-sided surface) is left out.
class OrientedGroups
{
public:
    explicit OrientedGroups(size_t count) : m_flip(count, 0)
    {
        reserveLarge(m_parent, count);
        m_parent.resize(count);
        for (size_t i = 0; i < count; ++i)
            m_parent[i] = std::uint32_t(i);
    }

    // The root of f's group; flip tells whether f faces against it.
    std::uint32_t root(std::uint32_t f, bool &flip)
    {
        flip = false;
        while (m_parent[f] != f) {
            const std::uint32_t p = m_parent[f];
            const std::uint32_t gp = m_parent[p];
            if (p != gp) {
                m_flip[f] ^= m_flip[p];
                m_parent[f] = gp;
            }
            flip ^= m_flip[f] != 0;
            f = m_parent[f];
        }
        return f;
    }

    // Joins f and g, which face against each other when opposite is true.
    void join(std::uint32_t f, std::uint32_t g, bool opposite)
    {
        bool ff, fg;
        f = root(f, ff);
        g = root(g, fg);
        if (f == g)
            return;
        const unsigned char relation = (ff != fg) != opposite ? 1 : 0;
        if (f < g) {
            m_parent[g] = f;
            m_flip[g] = relation;
        } else {
            m_parent[f] = g;
            m_flip[f] = relation;
        }
    }

private:
    std::vector<std::uint32_t> m_parent;
    std::vector<unsigned char> m_flip;
};

// One facet's use of an edge, filed under the edge's lower vertex.
struct EdgeUse
{
    std::uint32_t high;  // the edge's other vertex
    std::uint32_t facet; // facet index times two, plus one when the facet runs high to low

    std::uint32_t facetIndex() const { return facet >> 1; }
    bool backwards() const { return facet & 1; }
    bool operator<(const EdgeUse &o) const
    {
        return high < o.high || (high == o.high && facet < o.facet);
    }
};

void sortUses(EdgeUse *begin, EdgeUse *end)
{
    if (end - begin > 16) {
        std::sort(begin, end);
        return;
    }
    for (EdgeUse *i = begin + 1; i < end; ++i) {
        const EdgeUse use = *i;
        EdgeUse *j = i;
        for (; j > begin && use < *(j - 1); --j)
            *j = *(j - 1);
        *j = use;
    }
}

// Reports steps to the progress, if any, and passes on its wish to stop.
class Steps
{
public:
    explicit Steps(Progress *progress) : m_progress(progress) {}

    void start()
    {
        if (!m_progress)
            return;
        m_progress->setRunning(true);
        m_progress->setText(QStringLiteral("Checking the mesh..."));
    }

    // False when the user asked to stop; the run is then over.
    bool reach(int percent)
    {
        if (!m_progress)
            return true;
        m_progress->setValue(percent);
        if (!m_progress->isStopped())
            return true;
        m_progress->setRunning(false);
        return false;
    }

    void finish()
    {
        if (!m_progress)
            return;
        m_progress->setValue(100);
        m_progress->setRunning(false);
    }

private:
    Progress *m_progress;
};

} // namespace

namespace {

// One run of the check, stage by stage.
class Checker
{
public:
    Checker(const unsigned char *records, size_t count, MeshProblems *problems)
        : m_records(records), m_count(count), m_problems(problems)
    {
        m_result.facets = qint64(count);
    }

    // The stages in order; only the first two read the records.
    void measureFacets();
    void numberVertices();
    void fileEdges();
    void walkEdges();
    void findFlipped();

    const MeshCheck &result() const { return m_result; }
    MeshProblems &found() { return m_found; }

private:
    const unsigned char *record(size_t i) const
    {
        return m_records + StlLayout::facetBytes * qint64(i);
    }
    PointKey cornerKey(size_t i, int k) const
    {
        return PointKey::ofStored(record(i) + 12 * (k + 1));
    }
    // The vertex of facet f that is neither low nor high.
    std::uint32_t third(std::uint32_t f, std::uint32_t low, std::uint32_t high) const
    {
        const std::uint32_t *v = &m_ids[3 * size_t(f)];
        return v[0] + v[1] + v[2] - low - high;
    }
    qint64 repeatedFacets(std::uint32_t low, const EdgeUse *begin, const EdgeUse *end);
    void addEdge(std::vector<QVector3D> &to, std::uint32_t low, std::uint32_t high) const
    {
        to.push_back(m_keys[low].point());
        to.push_back(m_keys[high].point());
    }

    const unsigned char *m_records;
    size_t m_count;
    MeshProblems *m_problems;
    MeshCheck m_result;
    MeshProblems m_found;
    std::vector<unsigned char> m_kinds;
    // The vertex numbers of each kept facet's corners.
    std::vector<std::uint32_t> m_ids;
    std::vector<PointKey> m_keys;
    // Where each vertex's edge uses begin, once filed; before, how many there are.
    std::vector<std::uint32_t> m_start;
    std::vector<EdgeUse> m_uses;
    std::unique_ptr<OrientedGroups> m_sides;
};

void Checker::measureFacets()
{
    const size_t n = m_count;
    m_kinds.resize(n);
    const size_t blocks = (n + areaBlock - 1) / areaBlock;
    std::vector<double> blockAreas(blocks, 0.0);
    const int parts = std::max(1, std::min(partCount(n), int(blocks)));
    std::vector<qint64> degenerate(size_t(parts), 0), nonFinite(size_t(parts), 0);
    forEachPartNothrow(blocks, parts, [&](int part, size_t firstBlock, size_t endBlock) noexcept {
        for (size_t b = firstBlock; b < endBlock; ++b) {
            double area = 0.0;
            for (size_t i = b * areaBlock; i < std::min(n, (b + 1) * areaBlock); ++i) {
                const Corners c = cornersOf(record(i));
                const FacetKind kind = kindOf(c);
                m_kinds[i] = kind;
                if (kind == NonFinite) {
                    ++nonFinite[size_t(part)];
                    continue;
                }
                if (kind == Degenerate)
                    ++degenerate[size_t(part)];
                area += areaOf(c);
            }
            blockAreas[b] = area;
        }
    });
    for (int p = 0; p < parts; ++p) {
        m_result.degenerateFacets += degenerate[size_t(p)];
        m_result.nonFiniteFacets += nonFinite[size_t(p)];
    }
    for (double area : blockAreas)
        m_result.area += area;
}

void Checker::numberVertices()
{
    // Numbers in order of first appearance, so that neighbouring facets have nearby numbers;
    // each edge use is counted under its lower vertex on the way.
    const size_t n = m_count;
    reserveLarge(m_ids, 3 * n);
    m_ids.assign(3 * n, noVertex);
    VertexTable table(n / 2 + 1);
    reserveLarge(m_start, n / 2 + 2);
    const size_t ahead = 8;
    std::uint64_t hashes[ahead][3];
    const auto hashAhead = [&](size_t i) {
        if (i >= n || m_kinds[i] != Kept)
            return;
        for (int k = 0; k < 3; ++k) {
            const PointKey key = cornerKey(i, k);
            hashes[i % ahead][k] = key.hash();
            table.prefetch(key, hashes[i % ahead][k]);
        }
    };
    for (size_t i = 0; i < ahead; ++i)
        hashAhead(i);
    for (size_t i = 0; i < n; ++i) {
        if (m_kinds[i] == Kept) {
            std::uint32_t *v = &m_ids[3 * i];
            for (int k = 0; k < 3; ++k)
                v[k] = table.idOf(cornerKey(i, k), hashes[i % ahead][k]);
            m_start.resize(table.keys().size() + 1);
            ++m_start[std::min(v[0], v[1])];
            ++m_start[std::min(v[1], v[2])];
            ++m_start[std::min(v[2], v[0])];
        }
        hashAhead(i + ahead);
    }
    table.release();
    m_keys.swap(table.keys());
    m_start.resize(m_keys.size() + 1);
}

void Checker::fileEdges()
{
    std::uint32_t total = 0;
    for (std::uint32_t &start : m_start) {
        const std::uint32_t uses = start;
        start = total;
        total += uses;
    }
    reserveLarge(m_uses, total);
    m_uses.resize(total);
    for (size_t i = 0; i < m_count; ++i) {
        if (m_kinds[i] != Kept)
            continue;
        const std::uint32_t *v = &m_ids[3 * i];
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t from = v[k], to = v[(k + 1) % 3];
            const bool backwards = from > to;
            m_uses[m_start[backwards ? to : from]++] = {
                backwards ? from : to, std::uint32_t(i) << 1 | (backwards ? 1u : 0u)};
        }
    }
    // Filing moved each vertex's start to where the next vertex's uses begin.
}

// Of the uses of one edge, those that are their facet's edge between its two lowest vertices,
// and among them the ones whose facet repeats an earlier one: such facets share that edge and
// the third vertex.
qint64 Checker::repeatedFacets(std::uint32_t low, const EdgeUse *begin, const EdgeUse *end)
{
    std::vector<std::uint32_t> thirds;
    for (const EdgeUse *u = begin; u < end; ++u) {
        const std::uint32_t t = third(u->facetIndex(), low, u->high);
        if (t > u->high)
            thirds.push_back(t);
    }
    std::sort(thirds.begin(), thirds.end());
    return qint64(thirds.size()) -
           qint64(std::unique(thirds.begin(), thirds.end()) - thirds.begin());
}

void Checker::walkEdges()
{
    Groups shells(m_count);
    if (m_problems)
        m_sides = std::make_unique<OrientedGroups>(m_count);
    std::uint32_t begin = 0;
    for (std::uint32_t low = 0; low + 1 < m_start.size(); ++low) {
        const std::uint32_t end = m_start[low];
        EdgeUse *first = m_uses.data() + begin;
        EdgeUse *last = m_uses.data() + end;
        begin = end;
        sortUses(first, last);
        for (EdgeUse *edge = first; edge < last;) {
            EdgeUse *next = edge + 1;
            while (next < last && next->high == edge->high)
                ++next;
            const ptrdiff_t facets = next - edge;
            ++m_result.edges;
            for (const EdgeUse *u = edge + 1; u < next; ++u)
                shells.join(edge->facetIndex(), u->facetIndex());
            if (facets == 1) {
                ++m_result.openEdges;
                if (m_problems)
                    addEdge(m_found.openEdges, low, edge->high);
            } else if (facets == 2) {
                const bool same = edge->backwards() == edge[1].backwards();
                if (same)
                    ++m_result.inconsistentEdges;
                if (m_sides)
                    m_sides->join(edge->facetIndex(), edge[1].facetIndex(), same);
                const std::uint32_t t = third(edge->facetIndex(), low, edge->high);
                if (t > edge->high && t == third(edge[1].facetIndex(), low, edge->high))
                    ++m_result.duplicateFacets;
            } else {
                ++m_result.nonManifoldEdges;
                m_result.duplicateFacets += repeatedFacets(low, edge, next);
                if (m_problems)
                    addEdge(m_found.nonManifoldEdges, low, edge->high);
            }
            edge = next;
        }
    }
    std::vector<EdgeUse>().swap(m_uses);
    std::vector<std::uint32_t>().swap(m_start);
    for (size_t i = 0; i < m_count; ++i) {
        if (m_kinds[i] == Kept && shells.root(std::uint32_t(i)) == i)
            ++m_result.shells;
    }
    m_result.closed = m_result.facets > m_result.degenerateFacets + m_result.nonFiniteFacets &&
                      m_result.openEdges == 0 && m_result.nonManifoldEdges == 0;
}

void Checker::findFlipped()
{
    if (!m_sides)
        return;
    // Facets facing against their group's root, counted per root; the smaller side is the
    // flipped one, and on a tie the side without the root, the group's first facet.
    const size_t n = m_count;
    std::vector<std::uint32_t> against(n, 0), members(n, 0);
    for (size_t i = 0; i < n; ++i) {
        if (m_kinds[i] != Kept)
            continue;
        bool flip;
        const std::uint32_t root = m_sides->root(std::uint32_t(i), flip);
        against[root] += flip ? 1 : 0;
        ++members[root];
    }
    for (size_t i = 0; i < n; ++i) {
        if (m_kinds[i] != Kept)
            continue;
        bool flip;
        const std::uint32_t root = m_sides->root(std::uint32_t(i), flip);
        const bool rootSideFlipped = 2 * size_t(against[root]) > members[root];
        if (flip == rootSideFlipped)
            continue;
        for (int k = 0; k < 3; ++k)
            m_found.flippedFacets.push_back(m_keys[m_ids[3 * i + size_t(k)]].point());
    }
}

} // namespace

namespace {

bool runCheck(const unsigned char *records, size_t n, MeshCheck &check, Progress *progress,
              MeshProblems *problems)
{
    Steps steps(progress);
    steps.start();
    Checker checker(records, n, problems);
    // Everything taken from the records is read before the first report lets the user
    // interface (and whatever it does to the model) run.
    checker.measureFacets();
    checker.numberVertices();
    if (!steps.reach(35))
        return false;
    checker.fileEdges();
    if (!steps.reach(55))
        return false;
    checker.walkEdges();
    if (!steps.reach(85))
        return false;
    checker.findFlipped();
    steps.finish();
    check = checker.result();
    if (problems)
        *problems = std::move(checker.found());
    return true;
}

} // namespace

bool checkMesh(const unsigned char *records, qint64 count, MeshCheck &check, Progress *progress,
               MeshProblems *problems, QString *error)
{
    const size_t n = size_t(std::max<qint64>(count, 0));
    if (3 * std::uint64_t(n) >= noVertex) {
        if (error)
            *error = QStringLiteral("The mesh has more facets than the check can number.");
        return false;
    }
    try {
        return runCheck(records, n, check, progress, problems);
    } catch (const std::bad_alloc &) {
        // The check's tables grow with the facets; a model that fits may still leave no room
        // for them, and the model itself must stay usable.
        if (progress)
            progress->setRunning(false);
        if (error)
            *error = QStringLiteral("Not enough memory to check the mesh.");
        return false;
    }
}

bool checkMesh(const FileStl &model, MeshCheck &check, Progress *progress, MeshProblems *problems,
               QString *error)
{
    const unsigned char *records = model.data() ? model.data() + StlLayout::firstFacet : nullptr;
    return checkMesh(records, model.triangleCount(), check, progress, problems, error);
}
