#pragma once

#include "controls/PlainListBox.h"

namespace sorvane {

// A list box whose horizontal scrolling extent follows its widest item, so that long
// entries can be scrolled into view: adding widens it, deleting re-measures, clearing
// empties it and a font change re-measures.
class TListBoxHorz : public TListBox {
    Q_OBJECT
    Q_PROPERTY(int ScrollWidth READ ScrollWidth WRITE setScrollWidth)
    Q_PROPERTY(double About READ About WRITE setAbout)
public:
    explicit TListBoxHorz(QWidget* parent = nullptr);

    // The list's horizontal extent in pixels. A written value holds until the next item
    // change or font change replaces it.
    int ScrollWidth() const;
    void setScrollWidth(int pixels);

    // A version tag: 0.99 again whenever the control's window is created.
    double About() const { return m_about; }
    void setAbout(double about) { m_about = about; }

    // The pixel width an item's text needs in the list's font, with one "X" of margin.
    virtual int ItemExtent(const QString& text) const;
    virtual int ItemExtent(const char* text) const;

    void RecalcScrollWidth();
    void WidenScrollWidth(const QString& text);

protected:
    void itemsAdded(const QStringList& texts) override;
    void itemDeleted() override;
    void itemsCleared() override;
    void itemReplaced(const QString& text) override;
    void fontChanged() override { itemDeleted(); }
    void extentNeeded() override { measurePending(); }
    bool event(QEvent* event) override;
    // Runs when the control's window is created.
    virtual void windowCreated();

private:
    // In a list shown in columns nothing needs the extent until it is read, so added items
    // are measured, and a deletion re-measures, only then: refilling a long address list
    // or deleting from it measures nothing. A one-column list measures at once.
    void measurePending() const;
    void measureAll();

    double m_about = 0.99;
    mutable QStringList m_unmeasured;
    mutable bool m_remeasure = false;
};

} // namespace sorvane
