#include "common/Accessibility.h"

#include <QAccessibleWidget>
#include <QLineEdit>

namespace tobrin {

namespace {

// The dynamic property that holds the role a window reports to assistive tools.
constexpr const char* kWindowRole = "tobrinWindowRole";

class NamedComboAccessible : public QAccessibleWidget {
public:
    explicit NamedComboAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        const auto* box = static_cast<const QComboBox*>(widget());
        if (t == QAccessible::Value)
            return box->isEditable() && box->lineEdit() ? box->lineEdit()->text()
                                                        : box->currentText();
        if (t == QAccessible::Name && !box->accessibleName().isEmpty())
            return box->accessibleName();
        return QAccessibleWidget::text(t);
    }
};

// Asked with the class names of an object from the most derived one up.
QAccessibleInterface* factory(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* w = static_cast<QWidget*>(object);
    if (className == QLatin1String(NamedComboBox::staticMetaObject.className()))
        return new NamedComboAccessible(w);
    if (const QVariant role = w->property(kWindowRole); w->isWindow() && role.isValid())
        return new QAccessibleWidget(w, static_cast<QAccessible::Role>(role.toInt()));
    return nullptr;
}

void installFactory() {
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

NamedComboBox::NamedComboBox(QWidget* parent) : QComboBox(parent) {
    installFactory();
}

namespace {

void reportAs(QWidget* window, QAccessible::Role role) {
    installFactory();
    window->setProperty(kWindowRole, static_cast<int>(role));
    // An interface made before (a name set earlier announces itself) is
    // dropped, so that the next question about the window makes the new one.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(window);
    if (made && made->role() != role)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

} // namespace

void reportAsDialog(QWidget* window) {
    reportAs(window, QAccessible::Dialog);
}

void reportAsWindow(QWidget* window) {
    reportAs(window, QAccessible::Window);
}

} // namespace tobrin
