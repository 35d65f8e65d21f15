/*
 * Checks that strings handed out by TQNCppTextBlocks, and the strings in a parsed C++ file,
 * outlive whatever wrote them and can be read and released on other threads. The first test adds
 * slices to a block writer, shares them as QStrings and lets the writer go out of scope. It then
 * checks contents, the null result for an empty slice, zero termination and independent detaching.
 * The second test parses 200 generated classes on one thread, copies every string on four reader
 * threads and frees the file on a third.
 */
#include "QNCppParser.h"
#include "QNCppTextBlocks.h"

#include <gtest/gtest.h>

#include <QString>

#include <string>
#include <thread>
#include <vector>

TEST(CppTextBlocks, SharedStringsOutliveTheWriter)
{
    const QString longText(5000, u'x'); // more than the first block holds
    QString name, key, empty, copy, big;
    {
        TQNCppTextBlocks blocks;
        const TQNCppTextBlocks::TSlice nameSlice = blocks.Add(u"AActor", false);
        // Passing true stores the lower-cased form, so "AActor" comes back as "aactor".
        const TQNCppTextBlocks::TSlice keySlice = blocks.Add(u"AActor", true);
        name = blocks.Share(nameSlice);
        key = blocks.Share(keySlice);
        // An empty view shares as a null QString rather than an empty one.
        empty = blocks.Share(blocks.Add(QStringView(), false));
        big = blocks.Share(blocks.Add(longText, false));
        // Dropped before the writer is done: the block must stay for the others.
        for (int i = 0; i < 3; ++i)
            QString dropped = blocks.Share(nameSlice);
        copy = name;
    }
    EXPECT_EQ(name, u"AActor"_qs);
    EXPECT_EQ(key, u"aactor"_qs);
    EXPECT_TRUE(empty.isNull());
    EXPECT_EQ(big, longText);
    EXPECT_EQ(copy, name);
    for (const QString* text : {&name, &key, &big}) {
        // isMutable holds only for strings with their own data header, so each shared string is
        // reference-counted storage, not a view of raw bytes.
        EXPECT_TRUE(text->data_ptr().isMutable());
        // char_traits length stops at the first zero, so equality with size shows a terminator
        // right after the last character: "AActor" gives 6 and 6.
        EXPECT_EQ(std::char_traits<char16_t>::length(reinterpret_cast<const char16_t*>(text->utf16())),
                  std::size_t(text->size()));
    }
    // The last string of a block frees it; a detached copy leaves the others alone.
    name.clear();
    // Writing makes key detach, so copy, which shares name's block, still reads "AActor" after
    // name was cleared.
    key[0] = u'X';
    EXPECT_EQ(copy, u"AActor"_qs);
    EXPECT_EQ(key, u"Xactor"_qs);
}

TEST(CppTextBlocks, ParsedStringsAreReadAndFreedFromOtherThreads)
{
    QString text;
    for (int n = 0; n < 200; ++n)
        text +=
            u"class AItem%1 : public AActor {\n  INT Count, Total; FLOAT Rate[4];\n  "
            u"virtual UBOOL Tick( FLOAT Delta, AActor* Other );\n};\nvoid AItem%1::Tick( FLOAT D, AActor* O ) {}\n"_qs
                .arg(n);
    std::unique_ptr<TQNCppParsedFile> file;
    std::thread([&file, &text] { file = TQNCppParser::Parse(u"Items.h"_qs, text); }).join();
    ASSERT_TRUE(file);
    // The expected count is five symbols for each generated class: 200 * 5 = 1000.
    ASSERT_EQ(file->Symbols.size(), 200u * 5);
    std::vector<const QString*> texts;
    for (const auto& symbol : file->Symbols) {
        for (const QString* s : {&symbol->Name, &symbol->NormalizedName, &symbol->OwnerName,
                                 &symbol->NormalizedOwnerName, &symbol->SourceFileName, &symbol->DeclarationText,
                                 &symbol->TypeInfo.TypeName, &symbol->TypeInfo.NormalizedTypeName})
            texts.push_back(s);
        for (const QString& type : symbol->ParameterTypeNames)
            texts.push_back(&type);
    }
    for (const QString* s : texts) {
        ASSERT_FALSE(s->isEmpty());
        EXPECT_TRUE(s->data_ptr().isMutable());
    }

    // Readers copy and drop the strings at once, then the file is freed on yet another thread.
    std::vector<std::size_t> lengths(4);
    std::vector<std::thread> readers;
    // Each reader adds into its own slot, so no counter is shared between threads.
    for (std::size_t& length : lengths)
        readers.emplace_back([&texts, &length] {
            for (const QString* s : texts) {
                const QString copy = *s;
                length += std::char_traits<char16_t>::length(reinterpret_cast<const char16_t*>(copy.utf16()));
            }
        });
    for (std::thread& reader : readers)
        reader.join();
    for (const std::size_t length : lengths)
        EXPECT_EQ(length, lengths.front());
    // Copied before the file is freed; the check after the reset shows the text outlives the file.
    const QString kept = file->Symbols.front()->DeclarationText;
    std::thread([&file] { file.reset(); }).join();
    EXPECT_EQ(kept, u"INT Count, Total; FLOAT Rate[4];"_qs);
}
