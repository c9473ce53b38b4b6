/*
 * Checks how the bytes of a general field are recognised and turned into a document, and which
 * document sizes are refused. Helpers build the input from the inside out: a native or
 * presentation stream is assembled byte by byte, then compound_file wraps it in a real compound
 * file through libgsf. decode_general_field then has to name the kind and give either a document
 * or an error, also when lengths inside the object are false.
 */
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <vector>

#include "platform/DocumentSizes.h"
#include "platform/EmbeddedDocument.h"
#include "platform/OleObject.h"

namespace ism {
namespace {

// One named stream of a compound file. Names such as "\001Ole10Native" begin with a control
// character that belongs to the name.
struct Stream {
  const char* name;
  QByteArray bytes;
};

// A compound file made with libgsf's writer, as Windows programs store OLE objects.
QByteArray compound_file(const std::vector<Stream>& streams) {
  // The memory output receives the finished file and must stay referenced until its bytes have
  // been copied out.
  GsfOutput* mem = gsf_output_memory_new();
  GsfOutfile* cfb = gsf_outfile_msole_new(mem);
  for (const Stream& s : streams) {
    GsfOutput* child = gsf_outfile_new_child(cfb, s.name, FALSE);
    gsf_output_write(child, static_cast<size_t>(s.bytes.size()),
                     reinterpret_cast<const guint8*>(s.bytes.constData()));
    // Each child is closed before the next is opened, which completes its stream in the container.
    gsf_output_close(child);
    g_object_unref(child);
  }
  // Closing the container writes its directory and allocation tables; bytes taken earlier would
  // not be a readable compound file.
  gsf_output_close(GSF_OUTPUT(cfb));
  g_object_unref(cfb);
  const QByteArray out(
      reinterpret_cast<const char*>(gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(mem))),
      static_cast<qsizetype>(gsf_output_size(mem)));
  g_object_unref(mem);
  return out;
}

// Appends the low byte first whatever the host's byte order: 0x00030000 becomes 00 00 03 00.
void put32(QByteArray& b, quint32 v) {
  for (int i = 0; i < 4; ++i) b.append(char((v >> (8 * i)) & 0xFF));
}

// Builds the stream of a packaged file: a total length that does not count itself, then label,
// original path, temporary path and data. For label a.pdf and data %PDF-1.4 the body is 56 bytes
// and the stream 60, with the data length at offset 48.
QByteArray ole10native(const QByteArray& label, const QByteArray& data) {
  QByteArray body;
  body.append("\x02\x00", 2);
  body.append(label).append('\0');
  body.append("C:\\DOCS\\").append(label).append('\0');
  put32(body, 0x00030000);
  // The closing zero is part of the string here, so the length written before it counts it: 14 for
  // a.pdf.
  const QByteArray temp = "C:\\TEMP\\" + label + '\0';
  put32(body, quint32(temp.size()));
  body.append(temp);
  put32(body, quint32(data.size()));
  body.append(data);
  QByteArray out;
  put32(out, quint32(body.size()));
  return out + body;
}

// A 2 by 1 pixel, 24-bit device-independent bitmap in a presentation stream.
QByteArray presentation_dib() {
  QByteArray dib;
  // The header's own size: four fields of 4 bytes and six zero fields of 4 make 40. Two pixels of
  // 3 bytes are padded to a row of 8, so the bitmap is 48 bytes.
  put32(dib, 40);
  put32(dib, 2);
  put32(dib, 1);
  dib.append("\x01\x00\x18\x00", 4);  // planes, bits
  for (int i = 0; i < 6; ++i) put32(dib, 0);
  dib.append("\x00\x00\xFF\xFF\x00\x00\x00\x00", 8);  // red, blue, row padding
  QByteArray pres;
  put32(pres, 0xFFFFFFFF);
  put32(pres, 8);  // CF_DIB
  put32(pres, 4);  // no target device
  for (int i = 0; i < 6; ++i) put32(pres, 0);
  put32(pres, quint32(dib.size()));
  return pres + dib;
}

TEST(GeneralField, EveryKindOfFieldDecodesToItsDocumentOrAClearError) {
  const QByteArray ours = embed_document({"DOCX", "Акт.docx", QByteArray("PK\x03\x04word/", 9)});
  const QByteArray word = compound_file({{"WordDocument", QByteArray(600, 'w')}, {"1Table", "t"}});
  const QByteArray excel = compound_file({{"Workbook", QByteArray(600, 'x')}});
  const QByteArray package = compound_file(
      {{"\001Ole10Native", ole10native("Отчёт.pdf", "%PDF-1.4 body")}, {"\001CompObj", "c"}});
  const QByteArray picture =
      compound_file({{"\002OlePres000", presentation_dib()}, {"CONTENTS", "?"}});
  const QByteArray no_picture = compound_file({{"\001CompObj", QByteArray(100, 'c')}});
  // A header of the program that stored it comes before the compound file.
  const QByteArray with_header = QByteArray("\x1c\x15\x00\x00", 4) +
                                 QByteArray(" header of 32 bytes").leftJustified(28, '.') + word;
  // Keeps only the 512-byte header, so the file is still recognisable as a compound file while the
  // sectors it points to hold filler.
  QByteArray damaged = word.left(512);
  damaged.append(QByteArray(1024, '\xEE'));

  // An empty extension marks a case that must fail, which is how the loop chooses its checks.
  struct Case {
    const char* what;
    QByteArray stored;
    GeneralFieldKind kind;
    QString extension;
    QString name;
  };
  const std::vector<Case> cases = {
      {"ours", ours, GeneralFieldKind::Ours, "DOCX", "Акт.docx"},
      {"Word object", word, GeneralFieldKind::OleDocument, "DOC", ""},
      {"Word object after a header", with_header, GeneralFieldKind::OleDocument, "DOC", ""},
      {"Excel object", excel, GeneralFieldKind::OleDocument, "XLS", ""},
      {"packaged file", package, GeneralFieldKind::OlePackage, "PDF", "Отчёт.pdf"},
      {"other object with a picture", picture, GeneralFieldKind::OlePicture, "BMP", ""},
      {"other object without a picture", no_picture, GeneralFieldKind::Unreadable, "", ""},
      {"damaged compound file", damaged, GeneralFieldKind::Unreadable, "", ""},
      {"truncated ours", ours.left(ours.size() - 3), GeneralFieldKind::Unreadable, "", ""},
      {"bare PDF", QByteArray("%PDF-1.5\n..."), GeneralFieldKind::Raw, "PDF", ""},
      {"bare JPEG", QByteArray("\xFF\xD8\xFF\xE0 jfif", 9), GeneralFieldKind::Raw, "JPG", ""},
      {"unknown bytes", QByteArray("\x01\x02\x03 junk", 8), GeneralFieldKind::Unreadable, "", ""},
      {"empty", QByteArray(), GeneralFieldKind::Empty, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DecodedField f = decode_general_field(c.stored);
    EXPECT_EQ(f.kind, c.kind);
    // An empty field also counts as not ok and must carry an error text. The continue keeps the
    // loop from reading a document that does not exist.
    if (c.extension.isEmpty()) {
      EXPECT_FALSE(f.ok());
      EXPECT_FALSE(f.error.isEmpty());
      continue;
    }
    ASSERT_TRUE(f.ok()) << f.error.toStdString();
    EXPECT_EQ(f.document->extension, c.extension);
    EXPECT_EQ(f.document->file_name, c.name);
  }
  // A Word object is the compound file itself, which LibreOffice opens as a .doc.
  EXPECT_EQ(decode_general_field(with_header).document->bytes, word);
  EXPECT_EQ(decode_general_field(package).document->bytes, QByteArray("%PDF-1.4 body"));
  EXPECT_TRUE(decode_general_field(package).editable());
  EXPECT_FALSE(decode_general_field(picture).editable());
}

TEST(GeneralField, PresentationBitmapBecomesAPictureQtReads) {
  const DecodedField f =
      decode_general_field(compound_file({{"\002OlePres000", presentation_dib()}}));
  ASSERT_TRUE(f.ok());
  QImage image;
  // The stream holds a bitmap without the file header that a BMP reader expects, so loading
  // succeeds only if decoding has added one.
  ASSERT_TRUE(image.loadFromData(f.document->bytes, "BMP"));
  EXPECT_EQ(image.size(), QSize(2, 1));
  EXPECT_EQ(QColor(image.pixel(0, 0)), QColor(Qt::red));
  EXPECT_EQ(QColor(image.pixel(1, 0)), QColor(Qt::blue));
}

TEST(GeneralField, LyingLengthsInsideAnObjectGiveAnErrorNotACrash) {
  QByteArray native = ole10native("a.pdf", "%PDF-1.4");
  // Overwrites three bytes in three places of the 60-byte stream: the total length at 0, the
  // original path at 20 and the data length at 48, where 8 becomes 16777215.
  for (int at : {0, 20, static_cast<int>(native.size()) - 12}) {
    QByteArray bad = native;
    bad[at] = '\xFF';
    bad[at + 1] = '\xFF';
    bad[at + 2] = '\xFF';
    const DecodedField f = decode_general_field(compound_file({{"\001Ole10Native", bad}}));
    // Either outcome is accepted, since a false length may still leave usable data; what matters
    // is that decoding returns.
    EXPECT_TRUE(f.kind == GeneralFieldKind::Unreadable || f.ok()) << at;
  }
  QByteArray pres = presentation_dib();
  // The size follows 36 bytes of header. Setting its lowest and highest bytes turns 48 into
  // 0x7F0000FF, far more than the stream holds.
  pres[12 + 6 * 4] = '\xFF';  // the data size
  pres[12 + 6 * 4 + 3] = '\x7F';
  EXPECT_EQ(decode_general_field(compound_file({{"\002OlePres000", pres}})).kind,
            GeneralFieldKind::Unreadable);
}

TEST(DocumentSizes, LimitsAndTheirMessages) {
  EXPECT_EQ(size_kind_for_extension(".JPG"), DocumentSizeKind::Picture);
  EXPECT_EQ(size_kind_for_extension("pdf"), DocumentSizeKind::Pdf);
  EXPECT_EQ(size_kind_for_extension("DOCX"), DocumentSizeKind::Unlimited);
  // Limits are inclusive: exactly 512000 passes and one byte more is refused. Folder pictures stop
  // at 1000000 and PDFs at 1024000.
  EXPECT_FALSE(size_refusal(DocumentSizeKind::Picture, 512000));
  EXPECT_EQ(size_refusal(DocumentSizeKind::Picture, 512001).value(),
            QStringLiteral(
                "A Size of the Selected File is Very Big (512001 Bytes)\nMaximum Size is 500KB"));
  EXPECT_FALSE(size_refusal(DocumentSizeKind::FolderPicture, 1000000));
  EXPECT_EQ(size_refusal(DocumentSizeKind::FolderPicture, 1000001).value(),
            QStringLiteral(
                "A Size of the Selected File is Very Big (1000001 Bytes)\nMaximum Size is 1MB"));
  EXPECT_FALSE(size_refusal(DocumentSizeKind::Pdf, 1024000));
  EXPECT_TRUE(size_refusal(DocumentSizeKind::Pdf, 1024001));
  EXPECT_FALSE(size_refusal(DocumentSizeKind::Unlimited, qint64(1) << 40));
}

}  // namespace
}  // namespace ism
