/*
 * Writes fields into a byte buffer at given offsets and reads them back, checking the exact bytes
 * in between. Reader and writer both keep an ok state that turns false on a field outside the
 * buffer.
 */
#include "platform/record/RecordCodec.h"

#include <gtest/gtest.h>

TEST(RecordCodec, ReadsLittleEndianFieldsAtTheirOffsets)
{
    // The fields lie without padding: 4 bytes at 0, 2 at 4, 8 at 6, 1 at 14 and 6 at 15, which
    // leaves three spare.
    QByteArray bytes(24, '\0');
    RecordWriter w(bytes);
    w.setI32(0, -2);
    w.setI16(4, 32766);
    w.setF64(6, 45000.5);
    w.setBool(14, true);
    w.setText(15, 6, QString::fromUtf8("Zoë"));
    ASSERT_TRUE(w.ok());
    EXPECT_EQ(bytes.mid(0, 6), QByteArray::fromHex("feffffff fe7f"));
    // Text takes one byte a character, EB for the ë, with zeros filling the field.
    EXPECT_EQ(bytes.mid(15, 6), QByteArray("Zo\xEB\0\0\0", 6));

    RecordReader r(bytes);
    EXPECT_EQ(r.i32(0), -2);
    EXPECT_EQ(r.i16(4), 32766);
    EXPECT_EQ(r.f64(6), 45000.5);
    EXPECT_TRUE(r.boolean(14));
    EXPECT_EQ(r.text(15, 6), QString::fromUtf8("Zoë"));
    EXPECT_TRUE(r.ok());
}

TEST(RecordCodec, NeverReadsPastTheBytesGiven)
{
    const QByteArray bytes("abcdef", 6); // no terminator in the field
    RecordReader r(bytes);
    EXPECT_EQ(r.text(0, 6), "abcdef");
    EXPECT_TRUE(r.ok());
    // Four bytes from offset 4 would end at 8, past the 6 there are.
    EXPECT_EQ(r.i32(4), 0);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.text(2, 10), QString());
    EXPECT_EQ(r.f64(-1), 0.0);
}

TEST(RecordCodec, WritingTheSameTextKeepsTheFieldsBytes)
{
    // A stored field with bytes after its terminator writes back unchanged...
    QByteArray stored("ab\0xyz--", 8);
    RecordWriter w(stored);
    w.setText(0, 6, "ab");
    EXPECT_EQ(stored, QByteArray("ab\0xyz--", 8));
    // ...and a full field without terminator too.
    QByteArray full("abcdef", 6);
    // Written as a new text, this would be cut to five characters and a terminator.
    RecordWriter(full).setText(0, 6, "abcdef");
    EXPECT_EQ(full, QByteArray("abcdef"));
    // A new text is cut to leave room for the terminator and zero-fills the rest.
    w.setText(0, 6, "longer text");
    EXPECT_EQ(stored, QByteArray("longe\0--", 8));
    w.setText(0, 6, "c");
    EXPECT_EQ(stored, QByteArray("c\0\0\0\0\0--", 8));
}

TEST(RecordCodec, RefusesFieldsOutsideTheBuffer)
{
    QByteArray bytes(4, 'x');
    RecordWriter w(bytes);
    // Ends at 5 in a buffer of 4, and not even the part that fits is written.
    w.setI32(1, 7);
    w.setText(2, 4, "a");
    EXPECT_FALSE(w.ok());
    EXPECT_EQ(bytes, QByteArray("xxxx"));
}

TEST(RecordCodec, AnEmptyFieldWritesNothing)
{
    QByteArray bytes("abcd", 4);
    RecordWriter w(bytes);
    w.setBytes(1, QByteArrayView());
    // Offset 4 is the end of the buffer, still valid for a field of no bytes.
    w.setBytes(4, QByteArray());
    w.setBytes(2, QByteArrayView("xy", 2));
    EXPECT_TRUE(w.ok());
    EXPECT_EQ(bytes, QByteArray("abxy"));
}
