#pragma once

// Qt's accessibility switched on, as a screen reader's presence switches it on, with
// every event Qt would send to the reader recorded instead. The offscreen platform has
// no reader to switch it on: its platform side is turned on directly.

#include <QAccessible>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>

#include <vector>

struct SentEvent {
    QAccessible::Event type{};
    QPointer<QObject> object;
    int child = -1;
    int position = -1;   // the caret, or where text went
    QString text;        // what went, or what a name became
    bool active = false; // a state change of the window's activation
};

class AccessibleEvents {
  public:
    AccessibleEvents() {
        instance() = this;
        previous_ = QAccessible::installUpdateHandler(&record);
        platform()->setActive(true);
    }
    ~AccessibleEvents() {
        platform()->setActive(false);
        QAccessible::installUpdateHandler(previous_);
        instance() = nullptr;
    }
    AccessibleEvents(const AccessibleEvents&) = delete;
    AccessibleEvents& operator=(const AccessibleEvents&) = delete;

    void clear() { sent_.clear(); }
    const std::vector<SentEvent>& sent() const { return sent_; }
    std::vector<SentEvent> of(QAccessible::Event type) const {
        std::vector<SentEvent> found;
        for (const SentEvent& e : sent_) {
            if (e.type == type) {
                found.push_back(e);
            }
        }
        return found;
    }
    // The object the last focus event named, or nullptr.
    QObject* lastFocus() const {
        const std::vector<SentEvent> focus = of(QAccessible::Focus);
        return focus.empty() ? nullptr : focus.back().object.data();
    }

  private:
    static QPlatformAccessibility* platform() {
        return QGuiApplicationPrivate::platformIntegration()->accessibility();
    }
    static AccessibleEvents*& instance() {
        static AccessibleEvents* current = nullptr;
        return current;
    }
    static void record(QAccessibleEvent* event) {
        SentEvent e;
        e.type = event->type();
        e.object = event->object();
        e.child = event->child();
        if (QAccessibleInterface* face = event->accessibleInterface(); face && !e.object) {
            e.object = face->object();
        }
        switch (event->type()) {
        case QAccessible::TextRemoved: {
            const auto* removed = static_cast<QAccessibleTextRemoveEvent*>(event);
            e.position = removed->changePosition();
            e.text = removed->textRemoved();
            break;
        }
        case QAccessible::TextInserted: {
            const auto* inserted = static_cast<QAccessibleTextInsertEvent*>(event);
            e.position = inserted->changePosition();
            e.text = inserted->textInserted();
            break;
        }
        case QAccessible::StateChanged:
            e.active = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates().active;
            break;
        case QAccessible::TextCaretMoved:
            e.position = static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition();
            break;
        default:
            break;
        }
        if (e.object && e.type == QAccessible::NameChanged) {
            if (QAccessibleInterface* face = event->accessibleInterface()) {
                e.text = face->text(QAccessible::Name);
            }
        }
        instance()->sent_.push_back(e);
    }

    QAccessible::UpdateHandler previous_ = nullptr;
    std::vector<SentEvent> sent_;
};
