#pragma once

#include <QTreeView>

#include <vector>

// The list view of proxies: report view with the columns "IP Address" and "Port".
class ProxyListView final : public QTreeView
{
    Q_OBJECT

public:
    explicit ProxyListView(QWidget* parent = nullptr);

    // One flag per entry of the list (in the list's order, however the view is sorted): the entries
    // the user selected.
    std::vector<bool> selectedFlags() const;
    // The entry the view reports as its selected item: the current row when it is selected, else
    // the first selected row; -1 when none is selected.
    int selectedItem() const;

signals:
    // A right-button release over an entry, which is selected by then; the point is global.
    void listMenuRequested(const QPoint& globalPos);
    void DblClick();

private:
    int listRow(int viewRow) const;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
