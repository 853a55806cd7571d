/*
 * Registers a factory with Qt's accessibility that answers for the commands on a CommandBar. When
 * Qt asks for an interface to a QAction, the factory looks for a command bar among the objects
 * that use the action and, if there is one, builds an item for the pair. The item keeps no copy of
 * captions, hints or state: each question is answered from the bar and the action as they are at
 * that moment. CommandBar's constructor does the registering.
 */
#include "app/CommandAccessible.h"

#include "app/CommandBar.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QPointer>

namespace app {

namespace {

// One command on the bar: a menu item named by its caption, described by its tooltip,
// focused while the bar highlights it, pressed to run it.
class CommandItem : public QAccessibleInterface, public QAccessibleActionInterface {
  public:
    CommandItem(CommandBar* bar, QAction* action) : bar_(bar), action_(action) {}

    bool isValid() const override { return bar_ && action_; }
    QObject* object() const override { return action_; }
    QWindow* window() const override { return bar_ ? bar_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(bar_.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::MenuItem; }
    QRect rect() const override {
        // The bar gives the place in its own coordinates, while accessibility wants the screen's.
        const QRect r = bar_->actionGeometry(action_);
        return {bar_->mapToGlobal(r.topLeft()), r.size()};
    }
    QString text(QAccessible::Text t) const override {
        switch (t) {
        case QAccessible::Name:
            // Takes out the mnemonic mark on a copy, so "Save &As" is read as "Save As" and the
            // action keeps its Alt key.
            return QString(action_->text()).remove(u'&');
        case QAccessible::Description:
            return action_->toolTip();
        case QAccessible::Accelerator:
            return action_->shortcut().toString(QKeySequence::NativeText);
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QAccessible::State state() const override {
        QAccessible::State s;
        // Asked after the bar or its command is gone, the item is gone too.
        const CommandBar* bar = bar_.data();
        if (bar == nullptr || action_.isNull()) {
            s.invalid = true;
            return s;
        }
        s.focusable = true;
        s.focused = bar->activeAction() == action_;
        s.invisible = !bar->isVisible();
        s.disabled = !action_->isEnabled();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        // The cast matters: with two base classes the action part has its own address, which a
        // bare "this" turned into void* would miss.
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                 : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name == pressAction() && action_->isEnabled()) {
            action_->trigger();
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

  private:
    // Guarded pointers, which turn null when the bar or action is deleted; isValid() and state()
    // rely on that, as a reader may hold an item longer.
    QPointer<CommandBar> bar_;
    QPointer<QAction> action_;
};

QAccessibleInterface* factory(const QString& className, QObject* object) {
    if (className != QLatin1String("QAction")) {
        return nullptr;
    }
    auto* action = static_cast<QAction*>(object);
    // An action that is on no command bar gets null, which leaves it to Qt's other handling.
    for (QObject* user : action->associatedObjects()) {
        if (auto* bar = qobject_cast<CommandBar*>(user)) {
            return new CommandItem(bar, action);
        }
    }
    return nullptr;
}

} // namespace

void installCommandAccessible() {
    // A static local runs its initializer once, however many bars are made.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace app
