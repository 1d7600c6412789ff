// The packed piano container, as read-only data of the core library.

    .section .rodata.plaxels_piano_bank, "a"
    .balign 16
    .globl plaxels_piano_bank_data
    .hidden plaxels_piano_bank_data
plaxels_piano_bank_data:
    .incbin PLAXELS_PIANO_BANK_FILE
plaxels_piano_bank_end:

    .balign 8
    .globl plaxels_piano_bank_size
    .hidden plaxels_piano_bank_size
plaxels_piano_bank_size:
    .quad plaxels_piano_bank_end - plaxels_piano_bank_data

    .section .note.GNU-stack, "", @progbits
