#pragma once

#include <QAccessibleWidget>

// What the chat log and the entry line share as screen readers see them: a
// widget with a text interface whose pieces (a character, a word, a line)
// each finds in its own way, and the text before, at and after an offset
// told from those pieces.
class TextAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    TextAccessible(QWidget *widget, QAccessible::Role role);

    using QAccessibleTextInterface::text;
    using QAccessibleWidget::text;

    void *interface_cast(QAccessible::InterfaceType type) override;

    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                             int *endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                            int *endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

protected:
    // Makes Qt give every Widget the interface Face, once.
    template <typename Face, typename Widget>
    static void installFor()
    {
        static const bool installed = [] {
            QAccessible::installFactory([](const QString &className, QObject *object) -> QAccessibleInterface * {
                if (object && object->isWidgetType()
                    && className == QLatin1String(Widget::staticMetaObject.className()))
                    return new Face(static_cast<Widget *>(object));
                return nullptr;
            });
            return true;
        }();
        Q_UNUSED(installed);
    }

    // The piece of the given kind around offset: [*start, *end).
    virtual void pieceAt(int offset, QAccessible::TextBoundaryType type, int *start, int *end) const = 0;
};
