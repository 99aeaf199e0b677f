/*
 * Writes each record list column's caption, in the given language, into the model's horizontal
 * header sections.
 */
#include "recordlistcolumns.h"

void SetListColumnCaptions(QAbstractItemModel &model, Language language, int firstColumn)
{
    // Offsets by firstColumn, so with firstColumn 2 the first caption lands on header section 2.
    for (int column = 0; column < int(kListColumns.size()); ++column)
        model.setHeaderData(firstColumn + column, Qt::Horizontal,
                            kListColumns[size_t(column)].caption.in(language));
}
