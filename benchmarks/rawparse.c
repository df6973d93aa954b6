/* The floor for loading a YAML text: libyaml's event parse alone.
 *
 *   rawparse FILE [REPEAT]
 *
 * Reads FILE into memory once, then REPEAT times (default 5) parses it from
 * memory with yaml_parser_parse, deleting each event, until the stream
 * ends. More than one repetition starts with an untimed warm-up. Prints one
 * line of JSON:
 *   {"libyaml": "0.2.5", "bytes": N, "events": N, "runs": [seconds, ...], "median": seconds}
 * REPEAT 1 parses exactly once and REPEAT 0 only reads the file: their
 * difference under callgrind is the instruction count of one parse. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <yaml.h>

static double now(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec * 1e-9;
}

/* Parses the whole text; returns the number of events, or -1 on error. */
static long parse_all(const unsigned char* text, size_t size) {
    yaml_parser_t parser;
    yaml_event_t event;
    long events = 0;
    int done = 0;
    if (!yaml_parser_initialize(&parser)) return -1;
    yaml_parser_set_input_string(&parser, text, size);
    while (!done) {
        if (!yaml_parser_parse(&parser, &event)) {
            fprintf(stderr, "rawparse: %s at line %lu column %lu\n", parser.problem ? parser.problem : "error",
                    (unsigned long)parser.problem_mark.line + 1, (unsigned long)parser.problem_mark.column + 1);
            yaml_parser_delete(&parser);
            return -1;
        }
        done = event.type == YAML_STREAM_END_EVENT;
        yaml_event_delete(&event);
        events++;
    }
    yaml_parser_delete(&parser);
    return events;
}

static int cmp_double(const void* a, const void* b) {
    double x = *(const double*)a, y = *(const double*)b;
    return (x > y) - (x < y);
}

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        fprintf(stderr, "usage: rawparse FILE [REPEAT]\n");
        return 2;
    }
    int repeat = argc == 3 ? atoi(argv[2]) : 5;
    FILE* f = fopen(argv[1], "rb");
    if (!f) {
        perror(argv[1]);
        return 1;
    }
    fseek(f, 0, SEEK_END);
    long size = ftell(f);
    fseek(f, 0, SEEK_SET);
    unsigned char* text = malloc(size > 0 ? (size_t)size : 1);
    if (!text || fread(text, 1, (size_t)size, f) != (size_t)size) {
        perror(argv[1]);
        return 1;
    }
    fclose(f);

    long events = 0;
    double* runs = calloc(repeat > 0 ? (size_t)repeat : 1, sizeof(double));
    if (repeat > 1 && parse_all(text, (size_t)size) < 0) return 1; /* warm-up */
    for (int i = 0; i < repeat; i++) {
        double t = now();
        if ((events = parse_all(text, (size_t)size)) < 0) return 1;
        runs[i] = now() - t;
    }

    printf("{\"libyaml\": \"%s\", \"bytes\": %ld, \"events\": %ld, \"runs\": [", yaml_get_version_string(), size,
           events);
    for (int i = 0; i < repeat; i++) printf("%s%.6f", i ? ", " : "", runs[i]);
    qsort(runs, (size_t)repeat, sizeof(double), cmp_double);
    double median = repeat == 0   ? 0.0
                    : repeat % 2 ? runs[repeat / 2]
                                 : (runs[repeat / 2 - 1] + runs[repeat / 2]) / 2;
    printf("], \"median\": %.6f}\n", median);
    free(runs);
    free(text);
    return 0;
}
