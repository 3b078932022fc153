/*
 * The plain list box: a QListView with its own model, delegate and selection model, set up to show
 * one fixed-size item per cell, either in one scrolling column or in wrapped columns. applyLayout
 * turns columns, item height, the horizontal extent and the viewport size into the delegate's item
 * size and the view's layout, and runs again whenever any of them changes. Mouse and key handlers
 * run inside UserInput, so the selection changes one event causes are reported once, through
 * finishUserInput. Painting reads the selected flags directly.
 */
#include "controls/PlainListBox.h"

#include "controls/ListBoxDelegate.h"
#include "controls/ListBoxGuards.h"
#include "controls/ListBoxModel.h"
#include "controls/ListBoxSelectionModel.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

namespace sorvane {

TListBox::TListBox(QWidget* parent)
    : QListView(parent), m_model(new TListBoxModel(this)), m_delegate(new TListBoxDelegate(this)),
      m_selectionModel(new TListBoxSelectionModel(m_model, this))
{
    setModel(m_model);
    QItemSelectionModel* stock = selectionModel();
    setSelectionModel(m_selectionModel);
    // The view does not delete the selection model it replaces, so the stock one is deleted here.
    delete stock;
    setItemDelegate(m_delegate);
    setViewMode(QListView::ListMode);
    setMovement(QListView::Static);
    setFlow(QListView::TopToBottom);
    setResizeMode(QListView::Adjust);
    setLayoutMode(QListView::SinglePass);
    // The delegate gives every item the same size, which lets the view lay items out without
    // asking each one.
    setUniformItemSizes(true);
    setSpacing(0);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTextElideMode(Qt::ElideNone);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // The connection is made after the replacement, so it listens to the list's own selection
    // model.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &TListBox::mirrorSelection);
    applyLayout();
}

TListBox::~TListBox() = default;

void TListBox::setColumns(int columns)
{
    m_columns = std::max(0, columns);
    applyLayout();
}

void TListBox::setItemHeight(int height)
{
    m_itemHeight = std::max(1, height);
    applyLayout();
}

int TListBox::itemHeight() const
{
    // The height never goes below the font's line height: a height of 10 with a 16 px font gives
    // 16.
    return std::max(m_itemHeight, fontMetrics().height());
}

void TListBox::setHorizontalExtent(int pixels)
{
    m_extent = std::max(0, pixels);
    // In columns the item width comes from the viewport, so the extent changes nothing on screen
    // there.
    if (m_columns == 0)
        applyLayout();
}

void TListBox::setTabPositions(const QList<int>& pixels)
{
    m_tabPositions = pixels;
    viewport()->update();
}

void TListBox::applyLayout()
{
    // Subclasses use this to settle pending measuring, so the delegate below reads an up-to-date
    // extent.
    if (m_columns == 0)
        extentNeeded();
    const QSize item = m_delegate->itemSize();
    if (m_columns > 0) {
        setWrapping(true);
        setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
        setGridSize(item);
    } else {
        setWrapping(false);
        setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        setGridSize(QSize());
    }
    // Layout is deferred, so several changes in a row lay the list out once.
    scheduleDelayedItemsLayout();
}

void TListBox::beginUpdate()
{
    // Calls nest; only the outermost pair switches repainting off and on.
    if (m_updateDepth++ == 0)
        viewport()->setUpdatesEnabled(false);
}

void TListBox::endUpdate()
{
    // An endUpdate without a matching beginUpdate is ignored.
    if (m_updateDepth == 0 || --m_updateDepth > 0)
        return;
    viewport()->setUpdatesEnabled(true);
    viewport()->update();
}

QRegion TListBox::visualRegionForSelection(const QItemSelection& selection) const
{
    // One rectangle per selected item makes a region whose cost grows with the square of
    // the ranges; the visible part is all that can need a repaint.
    return selection.isEmpty() ? QRegion() : QRegion(viewport()->rect());
}

void TListBox::paintEvent(QPaintEvent* event)
{
    // Draws the visible items only, taking their selected state from the row flags instead
    // of asking the selection model's ranges item by item.
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.widget = this;
    if (isEnabled())
        option.state |= QStyle::State_Enabled;
    if (isActiveWindow())
        option.state |= QStyle::State_Active;
    const QStyle::State plain = option.state;
    const QModelIndex current = currentIndex();
    const bool focused = hasFocus();
    const QRect area = event->rect();
    const int width = viewport()->width();
    const int height = viewport()->height();
    const QModelIndex first = indexAt(QPoint(0, 0));
    // Drawing starts at the item under the top-left corner; in columns it stops at the first item
    // past the right edge, in one column at the first item below the bottom.
    for (int row = first.isValid() ? first.row() : 0; row < count(); ++row) {
        const QModelIndex index = m_model->index(row);
        const QRect rect = visualRect(index);
        if (rect.left() >= width || (!isWrapping() && rect.top() >= height))
            break;
        // Items outside the area being repainted are skipped.
        if (!rect.intersects(area))
            continue;
        option.rect = rect;
        // The state is reset for each item so one item's selected or focus state does not carry
        // over to the next.
        option.state = plain;
        if (m_selected[size_t(row)])
            option.state |= QStyle::State_Selected;
        if (focused && index == current)
            option.state |= QStyle::State_HasFocus;
        m_delegate->paint(&painter, option, index);
    }
}

void TListBox::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // Column widths and the one-column item width both depend on the viewport width.
    applyLayout();
}

void TListBox::changeEvent(QEvent* event)
{
    QListView::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The item height and the text widths both follow the font, so the layout is redone before
        // subclasses re-measure.
        applyLayout();
        fontChanged();
    }
}

void TListBox::mousePressEvent(QMouseEvent* event)
{
    // Lasts for the whole base handler, so a press that clears and then selects is reported once.
    UserInput input(*this);
    QListView::mousePressEvent(event);
}

void TListBox::mouseMoveEvent(QMouseEvent* event)
{
    UserInput input(*this);
    QListView::mouseMoveEvent(event);
}

void TListBox::mouseReleaseEvent(QMouseEvent* event)
{
    UserInput input(*this);
    QListView::mouseReleaseEvent(event);
}

void TListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    UserInput input(*this);
    QListView::mouseDoubleClickEvent(event);
}

void TListBox::keyPressEvent(QKeyEvent* event)
{
    // Command keys are swallowed before the view sees them, so they neither move the current row
    // nor change the selection.
    if (isCommandKey(*event)) {
        event->accept();
        return;
    }
    UserInput input(*this);
    if (event->matches(QKeySequence::SelectAll) && selectionMode() != QAbstractItemView::SingleSelection &&
        selectionMode() != QAbstractItemView::NoSelection) {
        const int before = m_selCount;
        selectAll();
        // Select-all reports only a change in the count: with every row already selected nothing
        // is reported.
        m_userChanged = m_userChanged || before != m_selCount;
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

bool TListBox::isCommandKey(const QKeyEvent& event) const
{
    // The keypad's Delete key is the Delete key too.
    const QKeySequence pressed(QKeyCombination(event.modifiers() & ~Qt::KeypadModifier, Qt::Key(event.key())));
    return m_commandKeys.contains(pressed);
}

void TListBox::finishUserInput()
{
    if (!m_userChanged)
        return;
    // The flag is cleared before the signal, so a handler that starts new input begins with no
    // change marked.
    m_userChanged = false;
    emit userSelectionChanged();
}

} // namespace sorvane
