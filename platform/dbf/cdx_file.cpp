#include "platform/dbf/cdx_file.h"

#include "platform/dbf/file_io.h"
#include "platform/dbf/key_sorter.h"
#include "platform/dbf/tag_label.h"
#include "platform/os/files.h"
#include "platform/runtime/error.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

namespace dbf::cdx {

using namespace bytes;

namespace {

std::string cString(const uint8_t* p, size_t max) {
    size_t n = 0;
    while (n < max && p[n] != 0)
        ++n;
    return std::string(reinterpret_cast<const char*>(p), n);
}

std::vector<uint8_t> makeHeader(uint32_t root, int keyLength, uint8_t options, bool descending,
                                const std::string& keyExpr, const std::string& forExpr) {
    std::vector<uint8_t> h(kHeaderPages * kPageSize, 0);
    putLe32(h.data() + kHdrRoot, root);
    putLe32(h.data() + kHdrFreeList, kNoFreePage);
    putLe16(h.data() + kHdrKeyLength, uint16_t(keyLength));
    h[kHdrOptions] = options;
    h[kHdrSignature] = 1;
    const size_t keyPool = keyExpr.size() + 1;
    const size_t forPool = forExpr.size() + 1;
    putLe16(h.data() + kHdrPoolLength, uint16_t(keyPool + forPool));
    putLe16(h.data() + kHdrDescending, descending ? 1 : 0);
    putLe16(h.data() + kHdrForPos, uint16_t(keyPool));
    putLe16(h.data() + kHdrForLength, uint16_t(forPool));
    putLe16(h.data() + kHdrKeyPos, 0);
    putLe16(h.data() + kHdrKeyLength2, uint16_t(keyPool));
    std::memcpy(h.data() + kHdrPool, keyExpr.data(), keyExpr.size());
    std::memcpy(h.data() + kHdrPool + keyPool, forExpr.data(), forExpr.size());
    return h;
}

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

// A tag's name as the directory lists it, less the blanks or zeros that pad it.
std::string listedName(std::string key) {
    while (!key.empty() && (key.back() == ' ' || key.back() == '\0'))
        key.pop_back();
    return key;
}

std::string directoryKey(const std::string& name) {
    std::string k = name.substr(0, kDirectoryKeyLength);
    k.resize(kDirectoryKeyLength, ' ');
    return k;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// File

File::File(std::filesystem::path path, int fd, bool readOnly, dbf::File* table)
    : path_(std::move(path)),
      io_(dbf::File::adopt(fd, path_)),
      readOnly_(readOnly),
      cache_(*this, indexCacheLimit()),
      share_(*this, cache_, io_, path_, readOnly, table) {}

File::~File() {
    try {
        flush();
    } catch (...) {
    }
}

void File::sync() {
    if (io_.isOpen() && !readOnly_) io_.sync();
}

void File::damaged(const std::string& what) const {
    throw IndexError(FailureKind::Damaged, path_, "damaged index: " + what);
}

void File::requireWritable() const {
    if (readOnly_) throw IndexError(FailureKind::ReadOnly, path_, "index opened read-only");
}

size_t File::readUpTo(uint64_t offset, uint8_t* buf, size_t size) const {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(io_.fd(), buf + done, size - done, off_t(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    return done;
}

void File::readAt(uint64_t offset, uint8_t* buf, size_t size) const {
    if (readUpTo(offset, buf, size) < size)
        damaged("cannot read " + std::to_string(size) + " bytes at " + std::to_string(offset));
}

// Through the engine's file layer, so a batch's journal sees every page before it changes. The
// one way to the file: shared, the write is the share's to stage or refuse.
void File::writeAt(uint64_t offset, const uint8_t* buf, size_t size) {
    ++writes_;
    if (share_.stage(offset, buf, size)) return;
    io_.writeAt(offset, reinterpret_cast<const char*>(buf), size);
}

Node& File::node(uint32_t offset, const Tag& tag, Heading heading) {
    if (Node* c = cache_.find(offset)) {
        if (c->keyLength != tag.info().keyLength)
            damaged("page " + std::to_string(offset) + " belongs to two tags");
        c->idle = 0;
        return *c;
    }
    Node& n = cache_.slot(offset);
    try {
        readNode(offset, tag, n, heading);
    } catch (...) {
        n.keyLength = 0;  // a page that did not decode is not cached
        throw;
    }
    cache_.hold(n, tag.mark());
    return n;
}

const uint8_t* File::tagPage(uint32_t offset, const Tag& tag, Heading heading, uint8_t* buf) {
    if (!holdsPage(offset))
        damaged(tagLabel(tag.info()) + ": bad page pointer " + std::to_string(offset));
    return page(offset, heading, buf);
}

void File::readNode(uint32_t offset, const Tag& tag, Node& n, Heading heading) {
    uint8_t buf[kPageSize];
    decodePage(offset, tag, tagPage(offset, tag, heading, buf), n);
}

void File::decodePage(uint32_t offset, const Tag& tag, const uint8_t* page, Node& n) {
    n.setDupRule(dupRule_);
    std::string err = decodeNode(page, offset, tag.info().keyLength, tag.filler(), n);
    if (!err.empty())
        damaged(tagLabel(tag.info()) + ", page " + std::to_string(offset) + ": " + err);
}

const uint8_t* File::page(uint32_t offset, Heading heading, uint8_t* buf) {
    if (share_.keptOnly()) throw NotKept{};
    auto inAhead = [&] {
        return aheadWrites_ == writes_ && offset >= aheadAt_ && offset - aheadAt_ < aheadBytes_;
    };
    // A walk reads ahead once it has come from one leaf read from the file to another a little
    // further on; so do seeks going through the keys in order, whose leaves the cache did not
    // hold (the first pass of seeks striding through a tag larger than the processor's caches).
    const bool after = walked_ != kNoPage && offset > walked_ && offset - walked_ <= kAheadGap;
    const bool before = walked_ != kNoPage && offset < walked_ && walked_ - offset <= kAheadGap;
    if (heading == Heading::None && after) heading = Heading::Right;
    // A shared file's change reads the few pages its keys lie on, however near they are.
    const bool along = !share_.writeLocked() &&
                       (heading == Heading::Right ? after : heading == Heading::Left && before);
    if (inAhead()) return leafRead(offset, ahead_.get() + (offset - aheadAt_));
    if (along) {
        // The pages the walk comes to next, up to the logical end; a page allocated and not
        // yet written lies past the file's end and is not read ahead.
        const uint32_t span = kAheadPages * kPageSize, first = kHeaderPages * kPageSize;
        const uint32_t from = heading == Heading::Right           ? offset
                              : offset + kPageSize < first + span ? first
                                                                  : offset + kPageSize - span;
        const uint32_t size = std::min(span, knownEnd() - from);
        if (!ahead_) ahead_ = std::make_unique<uint8_t[]>(span);
        const size_t got = readUpTo(from, ahead_.get(), size);
        aheadAt_ = from;
        aheadBytes_ = uint32_t(got) / kPageSize * kPageSize;
        aheadWrites_ = writes_;
        if (inAhead()) return leafRead(offset, ahead_.get() + (offset - aheadAt_));
    }
    readAt(offset, buf, kPageSize);
    return leafRead(offset, buf);
}

// Only leaves count: a seek reads interior pages too, between the leaves it comes to.
const uint8_t* File::leafRead(uint32_t offset, const uint8_t* page) {
    if (le16(page + kNodeAttr) & kAttrLeaf) walked_ = offset;
    return page;
}

void File::writeBack(std::vector<Node*>& nodes) {
    if (!readOnly_) writeNodes(nodes);
}

void File::releaseCache() {
    flush();
    cache_.freeClean();
    ahead_.reset();
    aheadBytes_ = 0;
}

void File::applyPendingPastLimit() {
    if (cache_.pendingBytes() < cache_.pendingLimit()) return;
    Tag* most = directory_.get();
    for (auto& t : tags_)
        if (t->pendingCharge() > most->pendingCharge()) most = t.get();
    most->applyPending();
}

void File::writePages(uint32_t offset, const uint8_t* pages, size_t size) {
    writeAt(offset, pages, size);
    changed_ = true;
}

uint32_t File::allocPage() {
    changed_ = true;
    if (!free_.empty()) {
        uint32_t off = free_.back();
        free_.pop_back();
        freeDirty_ = true;
        reused_.insert(off);
        return off;
    }
    if (uint64_t(knownEnd()) + kPageSize > 0xFFFFFE00u)
        throw IndexError(FailureKind::Full, path_, "index full");
    uint32_t off = end_;
    end_ += kPageSize;
    grownFrom_ = std::min(grownFrom_, off);
    return off;
}

uint32_t File::allocHeader() {
    if (uint64_t(knownEnd()) + 2 * kPageSize > 0xFFFFFE00u)
        throw IndexError(FailureKind::Full, path_, "index full");
    uint32_t off = end_;
    end_ += kHeaderPages * kPageSize;
    grownFrom_ = std::min(grownFrom_, off);
    changed_ = true;
    return off;
}

Node& File::newNode(bool leaf, const Tag& tag) {
    Node& n = cache_.fresh(allocPage(), tag.mark());
    n.leaf = leaf;
    n.keyLength = tag.info().keyLength;
    n.setFiller(tag.filler());
    n.setDupRule(dupRule_);
    n.edited = true;
    markDirty(n);
    return n;
}

// A page freed now may still be where the file on disk points; it is reused only after the
// next flush has written the headers that no longer reach it.
void File::freePage(uint32_t offset) {
    cache_.drop(offset);
    freed_.push_back(offset);
    changed_ = true;
}

bool File::takenSinceFlush(uint32_t offset) const {
    return offset >= grownFrom_ || reused_.count(offset) > 0;
}

void File::forgetTaken() {
    grownFrom_ = kNoPage;
    reused_.clear();
}

void File::loadFreeList(uint32_t head) {
    std::unordered_set<uint32_t> seen;
    std::vector<uint32_t> chain;
    while (head != kNoPage && head != 0) {
        if (head % kPageSize != 0 || head < kHeaderPages * kPageSize ||
            !within(uint64_t(head) + kPageSize))
            damaged("bad free page pointer " + std::to_string(head));
        if (!seen.insert(head).second) damaged("free page list loops");
        chain.push_back(head);
        uint8_t next[4];
        readAt(head, next, 4);
        head = le32(next);
    }
    free_.assign(chain.rbegin(), chain.rend());
}

std::unique_ptr<Tag> File::readTag(uint32_t header, const std::string& name,
                                   const KeyTypeOf& keyTypeOf) {
    if (header % kPageSize != 0 || header < kHeaderPages * kPageSize ||
        !within(uint64_t(header) + kHeaderPages * kPageSize))
        damaged("tag " + name + ": bad header pointer " + std::to_string(header));
    std::vector<uint8_t> raw(kHeaderPages * kPageSize);
    readAt(header, raw.data(), raw.size());
    TagInfo info;
    info.name = name;
    info.keyLength = le16(raw.data() + kHdrKeyLength);
    if (info.keyLength < 1 || info.keyLength > kMaxKeyLength)
        damaged("tag " + name + ": key length " + std::to_string(info.keyLength));
    if (!(raw[kHdrOptions] & kOptCompact))
        throw IndexError(FailureKind::NotThisFormat, path_,
                         "tag " + name + " is not a compact index");
    info.descending = le16(raw.data() + kHdrDescending) != 0;
    const uint8_t* pool = raw.data() + kHdrPool;
    const size_t keyPos = std::min<size_t>(le16(raw.data() + kHdrKeyPos), kPoolSize);
    info.keyExpr = cString(pool + keyPos, kPoolSize - keyPos);
    const size_t forLength = le16(raw.data() + kHdrForLength);
    if (forLength > 1) {
        size_t forPos = le16(raw.data() + kHdrForPos);
        if (forPos == 0) forPos = keyPos + info.keyExpr.size() + 1;  // older files: it follows
        if (forPos < kPoolSize) info.forExpr = cString(pool + forPos, kPoolSize - forPos);
    }
    char type = keyTypeOf ? keyTypeOf(info) : 'C';
    info.keyType = (type == 'N' || type == 'D') ? type : 'C';
    const uint32_t root = le32(raw.data() + kHdrRoot);
    return std::make_unique<Tag>(*this, header, std::move(info), root, std::move(raw));
}

std::unique_ptr<File> File::open(const std::filesystem::path& path, bool readOnly,
                                 const KeyTypeOf& keyTypeOf, dbf::File* table) {
    int fd = os::openRegular(path, readOnly ? O_RDONLY : O_RDWR);
    // A file the system will not open (no permission, none left) is not a damaged one: the
    // person must not rebuild a good index for it.
    if (fd < 0)
        raise(kGenOpen, path.string() + ": cannot open index: " + std::strerror(errno), "OPEN",
              path, osCodeOf(errno));
    std::unique_ptr<File> f(new File(path, fd, readOnly, table));
    // The header, the free list and the tags' headers are read under the read lock: a writer
    // elsewhere at work in between would leave them read from two states of the file.
    f->share_.takeIndexLock(false);
    struct Release {
        File& f;
        ~Release() { f.share_.letIndexLockGo(); }
    } release{*f};
    f->endStale_ = true;
    f->knownEnd();
    std::vector<uint8_t> raw(kHeaderPages * kPageSize);
    f->readAt(0, raw.data(), raw.size());
    if (f->share_.finishStopped(raw.data(), Share::Held::Read)) {
        f->readAt(0, raw.data(), raw.size());
        f->knownEnd();
    }
    if (!(raw[kHdrOptions] & kOptCompound) || !(raw[kHdrOptions] & kOptCompact))
        throw IndexError(FailureKind::NotThisFormat, path, "not a compact compound index");
    TagInfo dir;
    dir.keyLength = le16(raw.data() + kHdrKeyLength);
    dir.keyType = 'C';
    if (dir.keyLength < 1 || dir.keyLength > kMaxKeyLength)
        f->damaged("tag directory key length " + std::to_string(dir.keyLength));
    f->version_ = be32(raw.data() + kHdrVersion);
    const uint32_t root = le32(raw.data() + kHdrRoot);
    const uint32_t freeHead = le32(raw.data() + kHdrFreeList);
    f->cache_.stamp(Share::stampOf(raw.data() + kHdrFreeList));
    f->directory_ = std::make_unique<Tag>(*f, 0, std::move(dir), root, std::move(raw));
    f->loadFreeList(freeHead);
    std::unordered_set<uint32_t> headers;
    for (const IndexEntry& e : f->directory_->entries()) {
        const std::string name = listedName(e.key);
        if (!headers.insert(e.recNo).second) f->damaged("two tags share a header");
        f->tags_.push_back(f->readTag(e.recNo, name, keyTypeOf));
    }
    std::sort(f->tags_.begin(), f->tags_.end(),
              [](const auto& a, const auto& b) { return a->headerOffset() < b->headerOffset(); });
    return f;
}

std::unique_ptr<File> File::create(const std::filesystem::path& path, dbf::File* table) {
    const int fd = dbf::createFresh(path);
    if (fd < 0)
        throw IndexError(FailureKind::Io, path,
                         std::string("cannot create index: ") + std::strerror(errno));
    std::unique_ptr<File> f(new File(path, fd, false, table));
    f->end_ = kHeaderPages * kPageSize;
    TagInfo dir;
    dir.keyLength = kDirectoryKeyLength;
    dir.keyType = 'C';
    auto raw = makeHeader(0, kDirectoryKeyLength, kOptCompact | kOptCompound | kOptStructure, false,
                          "", "");
    f->directory_ = std::make_unique<Tag>(*f, 0, std::move(dir), 0, std::move(raw));
    Node& root = f->newNode(true, *f->directory_);
    root.root = true;
    f->directory_->root_ = root.offset;
    f->directory_->headerDirty_ = true;
    f->freeDirty_ = true;
    f->flush();
    return f;
}

std::vector<IndexTag*> File::tags() {
    std::vector<IndexTag*> out;
    for (auto& t : tags_)
        out.push_back(t.get());
    return out;
}

IndexTag* File::buildTag(const TagInfo& given, KeySorter& entries) {
    requireWritable();
    TagInfo info = given;
    info.name = upper(info.name);
    if (info.name.empty() || info.name.size() > size_t(kDirectoryKeyLength))
        throw IndexError(FailureKind::BadDefinition, path_, "bad tag name \"" + info.name + "\"");
    if (info.keyLength < 1 || info.keyLength > kMaxKeyLength)
        throw IndexError(FailureKind::BadDefinition, path_,
                         "tag " + info.name + ": key length " + std::to_string(info.keyLength) +
                             " out of 1.." + std::to_string(kMaxKeyLength));
    if (info.keyType != 'N' && info.keyType != 'D') info.keyType = 'C';
    if (info.keyExpr.size() + info.forExpr.size() + 2 > size_t(kPoolSize))
        throw IndexError(FailureKind::BadDefinition, path_,
                         "tag " + info.name + ": expressions too long");
    if (entries.keyLength() != info.keyLength)
        throw IndexError(FailureKind::Internal, path_,
                         "tag " + info.name + ": keys of " + std::to_string(entries.keyLength()) +
                             " bytes, the tag's are " + std::to_string(info.keyLength));

    const Share::Building building(share_);
    const uint32_t header = allocHeader();
    uint8_t options = kOptCompact | kOptCompound;
    if (!info.forExpr.empty()) options |= kOptFor;
    auto raw = makeHeader(0, info.keyLength, options, info.descending, info.keyExpr, info.forExpr);
    auto tag = std::make_unique<Tag>(*this, header, info, 0, std::move(raw));
    buildTree(*tag, entries);
    removeTag(info.name);
    tag->headerDirty_ = true;
    tag->count_ = -1;
    const std::string dirKey = directoryKey(info.name);
    directory_->insert(dirKey, header);
    tags_.push_back(std::move(tag));
    return tags_.back().get();
}

void File::removeTag(std::string_view name) {
    requireWritable();
    const std::string wanted = upper(std::string(name));
    for (auto it = tags_.begin(); it != tags_.end(); ++it) {
        if ((*it)->info().name != wanted) continue;
        Tag& t = **it;
        directory_->remove(directoryKey(t.info().name), t.headerOffset());
        t.freeTree();
        freePage(t.headerOffset());
        freePage(t.headerOffset() + kPageSize);
        tags_.erase(it);
        return;
    }
}

// Every page is planned before the first is written: a node that cannot be encoded stops
// the write with the file as it was. A node whose entries did not change is rewritten from its
// own page, so a leaf packed tighter by another writer stays as it was. The pages the change
// took go out first, then `taken`, then the pages the file held, which come to point to them:
// a program stopped between two writes leaves no page pointing to one not yet written, which
// another engine, knowing nothing of the change's save, would follow.
void File::writeNodes(std::vector<Node*>& nodes, std::vector<std::pair<uint64_t, size_t>> pages,
                      const std::function<void()>& taken) {
    std::sort(nodes.begin(), nodes.end(), [&](const Node* a, const Node* b) {
        const bool newA = takenSinceFlush(a->offset), newB = takenSinceFlush(b->offset);
        return newA != newB ? newA : a->offset < b->offset;
    });
    nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
    std::unordered_map<uint32_t, std::vector<uint8_t>> patched;
    for (Node* n : nodes) {
        const uint32_t off = n->offset;
        if (!n->edited) {
            std::vector<uint8_t>& page = patched[off];
            page.resize(kPageSize);
            readAt(off, page.data(), kPageSize);
            patchLinks(*n, page.data());
        } else if (n->leaf ? (n->bytes < 0 ? leafBytes(*n, 0, n->count()) : n->bytes) > kLeafSpace
                           : n->count() > interiorCapacity(n->keyLength)) {
            damaged("page " + std::to_string(off) + " cannot be written back");
        }
    }
    // Every page about to be written, announced at once (a write batch saves them together).
    for (const Node* n : nodes)
        pages.emplace_back(n->offset, kPageSize);
    io_.willWrite(pages);
    constexpr size_t kMaxRun = 64 * kPageSize;
    std::vector<uint8_t> run;
    run.reserve(kMaxRun);
    uint32_t runStart = 0;
    std::vector<Node*> inRun;
    // A node counts as written only once its page is: after a failed write (a full disk) it
    // is still there to write again.
    auto writeRun = [&] {
        if (!run.empty()) writeAt(runStart, run.data(), run.size());
        run.clear();
        for (Node* n : inRun)
            n->dirty = false;
        inRun.clear();
    };
    bool takenWritten = false;
    auto writeTaken = [&] {
        writeRun();
        if (taken && !takenWritten) taken();
        takenWritten = true;
    };
    for (Node* n : nodes) {
        const uint32_t off = n->offset;
        if (!takenWritten && !takenSinceFlush(off)) writeTaken();
        // Runs stay short enough to be written from the cache, with no large buffer to grow.
        if (run.empty() || runStart + run.size() != off || run.size() >= kMaxRun) {
            writeRun();
            runStart = off;
        }
        run.resize(run.size() + kPageSize);
        uint8_t* page = run.data() + run.size() - kPageSize;
        if (n->edited)
            encodeNode(*n, page);
        else
            std::memcpy(page, patched[off].data(), kPageSize);
        inRun.push_back(n);
    }
    writeTaken();
}

void File::flush() {
    // A file whose opening failed has no directory.
    if (readOnly_ || !io_.isOpen() || !directory_) return;
    if (share_.flushDeferred()) return;
    applyPending();
    if (!changed_) return;
    std::vector<Node*> nodes = cache_.dirtyNodes();
    if (!freed_.empty()) {
        free_.insert(free_.begin(), freed_.begin(), freed_.end());
        freed_.clear();
        freeDirty_ = true;
    }
    // The other pages this flush writes, announced with the nodes.
    std::vector<std::pair<uint64_t, size_t>> pages{{0, directory_->rawHeader_.size()}};
    if (freeDirty_)
        for (uint32_t off : free_)
            pages.emplace_back(off, kPageSize);
    for (auto& t : tags_)
        if (t->headerDirty_) pages.emplace_back(t->headerOffset(), t->rawHeader_.size());
    // A tag made in this change has its header on pages it took, which the directory comes to
    // point to.
    auto writeHeaders = [&](bool taken) {
        for (auto& t : tags_) {
            if (!t->headerDirty_ || takenSinceFlush(t->headerOffset()) != taken) continue;
            writeAt(t->headerOffset(), t->rawHeader_.data(), t->rawHeader_.size());
            t->headerDirty_ = false;
        }
    };
    writeNodes(nodes, pages, [&] { writeHeaders(true); });
    cache_.clearDirty();

    if (freeDirty_) {
        uint8_t page[kPageSize] = {};
        for (size_t i = 0; i < free_.size(); ++i) {
            putLe32(page, i == 0 ? kNoFreePage : free_[i - 1]);
            writeAt(free_[i], page, kPageSize);
        }
    }
    writeHeaders(false);
    std::vector<uint8_t>& dir = directory_->rawHeader_;
    putLe32(dir.data() + kHdrRoot, directory_->root_);
    putLe32(dir.data() + kHdrFreeList, free_.empty() ? kNoFreePage : free_.back());
    version_ = share_.nextVersion(version_);
    putBe32(dir.data() + kHdrVersion, version_);
    writeAt(0, dir.data(), dir.size());
    cache_.stamp(Share::stampOf(dir.data() + kHdrFreeList));
    directory_->headerDirty_ = false;
    freeDirty_ = false;
    changed_ = false;
    forgetTaken();
}

void File::applyPending() {
    if (!directory_) return;
    directory_->applyPending();
    for (auto& t : tags_)
        t->applyPending();
}

// What the change had made in memory goes (pages, freed and taken pages, keys waiting to go
// in, tags' headers): it is not to be written later, without the lock, over what others wrote.
void File::forgetChange() {
    cache_.holdChanged(false);
    cache_.clear();
    forgetTaken();
    freed_.clear();
    freeDirty_ = false;
    changed_ = false;
    ++writes_;
    endStale_ = true;
    directory_->forget();
    for (auto& t : tags_)
        t->forget();
}

// Every node goes unwritten: a shared file writes what changed before its lock goes, and what
// a failure left unwritten is not to be written over what others wrote since.
void File::reload(const uint8_t* head, size_t size) {
    cache_.clear();
    forgetTaken();
    freed_.clear();
    freeDirty_ = false;
    changed_ = false;
    ++writes_;  // what was read ahead, and the pages searches read outside the cache, go too
    walked_ = kNoPage;
    endStale_ = true;
    std::vector<uint8_t> raw(head, head + kHeaderPages * kPageSize);
    version_ = be32(raw.data() + kHdrVersion);
    const uint32_t freeHead = le32(raw.data() + kHdrFreeList);
    const uint64_t stamp = Share::stampOf(raw.data() + kHdrFreeList);
    const uint32_t root = le32(raw.data() + kHdrRoot);
    if (root == raw.size() && size >= raw.size() + kPageSize) {
        // The tag list's root came with the header: it serves as a page read ahead.
        if (!ahead_) ahead_ = std::make_unique<uint8_t[]>(kAheadPages * kPageSize);
        std::memcpy(ahead_.get(), head + root, kPageSize);
        aheadAt_ = root;
        aheadBytes_ = kPageSize;
        aheadWrites_ = writes_;
    }
    directory_->reset(root, std::move(raw));
    loadFreeList(freeHead);
    const std::vector<IndexEntry> listed = directory_->entries();
    bool same = listed.size() == tags_.size();
    for (size_t i = 0; same && i < listed.size(); ++i)
        same = std::any_of(tags_.begin(), tags_.end(), [&](const auto& t) {
            return t->headerOffset() == listed[i].recNo &&
                   t->info().name == listedName(listed[i].key);
        });
    if (!same) damaged("another program changed its tags: the table must be opened again");
    for (auto& t : tags_)
        t->forget();
    cache_.stamp(stamp);
}

uint32_t File::knownEnd() const {
    if (endStale_) {
        struct stat st {};
        if (::fstat(io_.fd(), &st) != 0) damaged("cannot read its size");
        if (st.st_size < off_t(kHeaderPages * kPageSize)) damaged("shorter than its header");
        end_ =
            uint32_t(std::min<uint64_t>(uint64_t(st.st_size), 0xFFFFFE00u) / kPageSize * kPageSize);
        endStale_ = false;
    }
    return end_;
}

void File::readTagHeader(Tag& tag) {
    if (share_.keptOnly()) throw NotKept{};
    std::vector<uint8_t> header(kHeaderPages * kPageSize);
    readAt(tag.headerOffset(), header.data(), header.size());
    const uint32_t root = le32(header.data() + kHdrRoot);
    tag.reset(root, std::move(header));
}

}  // namespace dbf::cdx
