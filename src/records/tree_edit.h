#pragma once
// Deleting a node of the date tree with its subtree, and the day, month and
// year counts of the record tree's menu.
#include "platform/record_store.h"

#include <QString>

namespace wolan {

struct SubtreeDeletion {
    bool ok = false;
    int first = -1;       // 项目索引 of the deleted node (a)
    int last = -1;        // last 项目索引 of its subtree (d)
    int parent = -1;      // its 父项索引 (P)
    int removed = 0;      // rows removed (n)
    bool parentClosed = false; // the parent folder's open image was reset
    // The node to show afterwards: the next sibling now at `first`, else the
    // row before it; -1 when the last year went and nothing follows.
    int nextCurrent = -1;
};

// Removes the row whose 项目索引 is `itemIndex` with its whole subtree and
// renumbers the rows after it, in one transaction: on failure the table is
// as it was.
SubtreeDeletion deleteSubtree(RecordStore& store, int itemIndex);

enum class NodeKind { None, Year, Month, Patient };
NodeKind nodeKind(const RecordStore& store, int itemIndex);

// Patients of the node's day, month or year; -1 when no such row.
int dayCount(const RecordStore& store, int patientIndex);
int monthCount(const RecordStore& store, int monthIndex);
int yearCount(const RecordStore& store, int yearIndex);

// The message the tree menu shows for the node's count, e.g. "此月人数为：3";
// empty when no row has that 项目索引.
QString countMessage(const RecordStore& store, int itemIndex);

} // namespace wolan
