/* The layout of a small-model DOS .EXE: a 32-byte header without
   relocations, the code at offset 0 of its own segment, then the data
   segment: constants and data as loaded, the cleared data, the heap and
   the stack at its top, 64 KiB in all.  The start-up code finds the data
   segment as the stack segment that the header names. */
OUTPUT_FORMAT(elf32-i386)
ENTRY(_start)

header_size = 32;
data_segment_size = 0x10000;
stack_size = 0x1000;

SECTIONS
{
    .header 0 : AT(0)
    {
        SHORT(0x5a4d)                        /* "MZ" */
        SHORT(image_size % 512)              /* bytes in the last page */
        SHORT((image_size + 511) / 512)      /* pages */
        SHORT(0)                             /* relocations */
        SHORT(header_size / 16)              /* header paragraphs */
        SHORT(extra_paragraphs)              /* least memory beyond the image */
        SHORT(extra_paragraphs)              /* most */
        SHORT(data_segment)                  /* SS, from the image's start */
        SHORT(0)                             /* SP: the top of the segment */
        SHORT(0)                             /* checksum */
        SHORT(_start)                        /* IP */
        SHORT(0)                             /* CS */
        SHORT(0x1c)                          /* relocation table */
        SHORT(0)                             /* overlay */
        . = header_size;
    }

    .text 0 : AT(header_size)
    {
        *(.text.start)
        *(.text .text.*)
        . = ALIGN(16);
    }
    code_size = SIZEOF(.text);
    data_segment = code_size / 16;

    .rodata 0 : AT(header_size + code_size)
    {
        *(.rodata .rodata.*)
    }
    .data :
    {
        . = ALIGN(4);
        __init_array_start = .;
        KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
        KEEP(*(.init_array))
        __init_array_end = .;
        *(.data .data.* .data.rel.ro .data.rel.ro.*)
        . = ALIGN(16);
    }
    data_image_size = ADDR(.data) + SIZEOF(.data);
    image_size = header_size + code_size + data_image_size;

    .bss (NOLOAD) :
    {
        __bss_start = .;
        *(.bss .bss.* COMMON)
        . = ALIGN(16);
        __bss_end = .;
    }
    __heap_start = __bss_end;
    __heap_end = data_segment_size - stack_size;
    extra_paragraphs = (data_segment_size - data_image_size) / 16;

    /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.interp) *(.dynamic) }
}

ASSERT(code_size <= 0x10000, "the code is larger than its 64 KiB segment")
ASSERT(__heap_start < __heap_end, "data and stack are larger than their 64 KiB segment")
