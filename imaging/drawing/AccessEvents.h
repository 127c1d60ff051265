#pragma once
// Image access events of holders (IImageAccessEvents): a page with very many
// holes gives each holder its pixels only while a render needs them.
//
// Before a holder whose picture has no pixels (no image, or a bitmap
// graphic without a bitmap) is drawn, its listeners are told `wanted` (a
// preview pass, flag 1 clear) or `wantedComplete` (a final pass: the
// listener should give the picture its mask and background too); the
// holder is drawn with whatever it holds afterwards. After the pass every
// holder that was asked is told `released` when it was drawn, or
// `discarded` when the pass ended (failed) before drawing it; either way
// the listener may take the pixels out again. `query` and `notice` are
// never raised.
//
// A holder holds its listeners weakly, so a page that listens to its own
// holders is not kept alive by them. A listener that throws is treated as
// one that gave nothing.
#include <QUuid>

#include <memory>
#include <unordered_map>
#include <vector>

namespace pmvImage {

class Holder;

class IImageAccessEvents {
public:
    static const QUuid InterfaceId; // {51B1F5B0-1A78-11D4-920D-0080C8D812CE}
    virtual ~IImageAccessEvents() = default;
    // True when this listener knows the holder (and filled it).
    virtual bool wanted(Holder& sender) = 0;
    virtual bool wantedComplete(Holder& sender) = 0;
    virtual void released(Holder& sender) = 0;
    virtual void discarded(Holder& sender) = 0;
};

// The listeners of one holder (its connection point). Copying a holder
// does not copy its listeners.
class AccessEventSource {
public:
    AccessEventSource() = default;
    AccessEventSource(const AccessEventSource&) {}
    AccessEventSource& operator=(const AccessEventSource&) { return *this; }

    void advise(const std::shared_ptr<IImageAccessEvents>& listener);
    void unadvise(const IImageAccessEvents* listener);
    bool hasListeners() const;

    enum class Event { Wanted, WantedComplete, Released, Discarded };
    // Tells every living listener; true when one answered a want.
    bool raise(Holder& sender, Event event) const;

private:
    std::vector<std::weak_ptr<IImageAccessEvents>> m_listeners;
};

// The holders asked during one render pass, told at its end.
class AccessPass {
public:
    explicit AccessPass(bool final) : m_final(final) {}
    // Tells the holder's listeners that it is wanted, once per pass.
    void want(const std::shared_ptr<Holder>& holder);
    void drawn(const Holder* holder);
    // Releases the drawn holders and discards the others.
    void finish();
    ~AccessPass() { finish(); }
    AccessPass(const AccessPass&) = delete;
    AccessPass& operator=(const AccessPass&) = delete;

private:
    struct Entry {
        std::shared_ptr<Holder> holder;
        bool drawn = false;
    };
    bool m_final;
    std::vector<Entry> m_asked; // in the order asked
    std::unordered_map<const Holder*, std::size_t> m_index;
};

} // namespace pmvImage
